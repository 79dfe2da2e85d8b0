#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

namespace probe {

// The certificate's SHA-256 fingerprint as 64 lower-case hex digits.
QString sha256Fingerprint(const QSslCertificate &certificate);
// Whether one of certificates has the fingerprint (64 lower-case hex digits).
bool holdsCertificate(const QList<QSslCertificate> &certificates, const QString &fingerprint);

// The nicknames of a "certutil -L" listing: each line after the header is the nickname,
// padded, then the trust flags ("CT,C,C", ",,", ...).
QStringList nssNicknames(const QByteArray &listing);
// The certificates of the NSS database in folder (cert9.db); empty when there is none or
// certutil is missing.
QList<QSslCertificate> nssCertificates(const QString &folder);
// The user's NSS database folder: home + "/.pki/nssdb".
QString userNssDatabase();

// The system's trust store, as the system's TLS library reads it.
QList<QSslCertificate> systemTrustStore();

}  // namespace probe
