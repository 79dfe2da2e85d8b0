/*
 * Collects certificates from the system's CA store and from an NSS database, and finds one among
 * them by its SHA-256 fingerprint. nssCertificates runs certutil once for the listing, from which
 * nssNicknames takes the names, and once more per name for the PEM text. Without certutil or a
 * database its list is empty.
 */
#include "platform/probe/trustedroots.h"

#include "platform/system_info/home_folder.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QStandardPaths>

namespace probe {

namespace {

// Holds for one run; a database with n nicknames needs n + 1 runs.
constexpr int kCertutilWaitMs = 10000;

QByteArray certutil(const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("certutil"));
    if (program.isEmpty())
        return QByteArray();
    QProcess process;
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForFinished(kCertutilWaitMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

}  // namespace

QString sha256Fingerprint(const QSslCertificate &certificate)
{
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex());
}

// Compares exact text: the fingerprint must be 64 lower-case hex digits without colons, as
// sha256Fingerprint gives it.
bool holdsCertificate(const QList<QSslCertificate> &certificates, const QString &fingerprint)
{
    if (fingerprint.isEmpty())
        return false;
    for (const QSslCertificate &certificate : certificates) {
        if (!certificate.isNull() && sha256Fingerprint(certificate) == fingerprint)
            return true;
    }
    return false;
}

QStringList nssNicknames(const QByteArray &listing)
{
    // The trust flags: three comma-separated groups of flag letters.
    static const QRegularExpression trailingFlags(QStringLiteral("\\s+[A-Za-z]*,[A-Za-z]*,[A-Za-z]*\\s*$"));
    QStringList nicknames;
    for (const QByteArray &rawLine : listing.split('\n')) {
        const QString line = QString::fromUtf8(rawLine);
        const QRegularExpressionMatch flags = trailingFlags.match(line);
        if (!flags.hasMatch())
            continue;  // the header and blank lines
        // Cutting at the flags keeps spaces within the name: "My Root CA   CT,C,C" gives "My Root
        // CA".
        const QString nickname = line.left(flags.capturedStart()).trimmed();
        // A nickname listed twice is kept once, or its certificates would be fetched and added
        // twice.
        if (!nickname.isEmpty() && !nicknames.contains(nickname))
            nicknames << nickname;
    }
    return nicknames;
}

QList<QSslCertificate> nssCertificates(const QString &folder)
{
    // cert9.db is the SQLite form of the database, which the "sql:" prefix below selects.
    if (!QFileInfo::exists(folder + QStringLiteral("/cert9.db")))
        return {};
    const QString database = QStringLiteral("sql:") + folder;
    QList<QSslCertificate> certificates;
    for (const QString &nickname : nssNicknames(certutil({QStringLiteral("-L"), QStringLiteral("-d"), database}))) {
        const QByteArray pem = certutil({QStringLiteral("-L"), QStringLiteral("-d"), database, QStringLiteral("-n"),
                                         nickname, QStringLiteral("-a")});
        // A failed run gives empty text and so adds nothing; the other nicknames are still read.
        certificates << QSslCertificate::fromData(pem, QSsl::Pem);
    }
    return certificates;
}

QString userNssDatabase()
{
    return system_info::homeFolder() + QStringLiteral("/.pki/nssdb");
}

QList<QSslCertificate> systemTrustStore()
{
    return QSslConfiguration::systemCaCertificates();
}

}  // namespace probe
