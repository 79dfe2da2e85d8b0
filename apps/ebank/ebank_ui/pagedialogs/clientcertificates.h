#pragma once

#include "vennic/client/x509_certificate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>

// The answer of every window to a server's request for a client certificate.
namespace ebank_ui {

// The serial text of serial-number bytes: the first 512 bytes at most, each as two upper-case
// hex digits, high nibble first, no separators; empty for an empty serial.
std::string GetCertSerial(const QByteArray &serialBytes);

// The serial-number bytes of an offered certificate (the engine gives them as hex text).
QByteArray CertSerialBytes(const vennic::X509Certificate &certificate);

// The index of the first certificate whose serial text is exactly 10 characters and equals
// one of preferredSerials; -1 when none does, and always -1 unless host is one of
// bankHosts (compared without regard to case): elsewhere the user chooses.
int PreferredCertificateIndex(const vennic::X509CertificateList &certificates, const QString &host,
                              const QStringList &preferredSerials, const QStringList &bankHosts);

// The window's answer for host: a preferred certificate of the build settings
// (preferredClientCertSerials) on one of the bank's hosts (trustedHosts) without asking;
// otherwise the certificate chooser. The index in certificates, -1 for none.
int SelectClientCertificate(const QString &host, const vennic::X509CertificateList &certificates);

}  // namespace ebank_ui
