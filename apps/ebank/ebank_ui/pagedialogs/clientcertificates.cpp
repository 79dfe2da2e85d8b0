/*
 * Answers a server's request for a client certificate with an index into the offered list, or -1
 * for none. On a configured bank host, the first offered certificate with a preferred serial is
 * taken without a dialog; otherwise the dialog provider in use is asked. Serials are compared as
 * text, so a certificate's hex is first decoded to bytes and then written out again in one fixed
 * form.
 */
#include "apps/ebank/ebank_ui/pagedialogs/clientcertificates.h"

#include "apps/ebank/ebank_ui/pagedialogs/pagedialogprovider.h"
#include "apps/ebank/services/config/buildsettings.h"

namespace ebank_ui {

namespace {

constexpr int kMaxSerialBytes = 512;
// Every preferred serial stands for five bytes.
constexpr size_t kPreferredSerialLength = 10;

bool isBankHost(const QString &host, const QStringList &bankHosts)
{
    if (host.isEmpty())
        return false;
    for (const QString &bankHost : bankHosts) {
        if (!bankHost.isEmpty() && host.compare(bankHost, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

}  // namespace

std::string GetCertSerial(const QByteArray &serialBytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    const int n = qMin(serialBytes.size(), kMaxSerialBytes);
    std::string text;
    text.reserve(size_t(2 * n));
    for (int i = 0; i < n; ++i) {
        // Plain char may be signed. As unsigned char, 0xAB shifts to 10 and masks to 11, which
        // pick the digits A and B.
        const auto byte = static_cast<unsigned char>(serialBytes[i]);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

QByteArray CertSerialBytes(const vennic::X509Certificate &certificate)
{
    // Hex pairs separated by colons; fromHex skips the colons.
    return QByteArray::fromHex(certificate.GetSerialNumber());
}

int PreferredCertificateIndex(const vennic::X509CertificateList &certificates, const QString &host,
                              const QStringList &preferredSerials, const QStringList &bankHosts)
{
    if (!isBankHost(host, bankHosts))
        return -1;
    for (size_t i = 0; i < certificates.size(); ++i) {
        if (!certificates[i])
            continue;
        const std::string serial = GetCertSerial(CertSerialBytes(*certificates[i]));
        // A six-byte serial gives 12 characters and is passed over, even when it begins with a
        // preferred one.
        if (serial.size() != kPreferredSerialLength)
            continue;
        for (const QString &preferred : preferredSerials) {
            if (preferred.toStdString() == serial)
                return int(i);
        }
    }
    return -1;
}

int SelectClientCertificate(const QString &host, const vennic::X509CertificateList &certificates)
{
    const BuildSettings &settings = BuildSettings::instance();
    const int preferred = PreferredCertificateIndex(certificates, host, settings.preferredClientCertSerials(),
                                                    settings.trustedHosts());
    if (preferred >= 0)
        return preferred;
    const int chosen = CurrentPageDialogProvider().chooseCertificate(certificates);
    // The provider's answer is checked against the list: row 7 of a single certificate becomes -1,
    // as does a cancelled chooser.
    return chosen >= 0 && size_t(chosen) < certificates.size() ? chosen : -1;
}

}  // namespace ebank_ui
