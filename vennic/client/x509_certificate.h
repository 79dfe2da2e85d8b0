#pragma once
// A client certificate offered by the engine for a server's certificate request.

#include "vennic/client/engine_types.h"

#include <QByteArray>
#include <QDateTime>
#include <QSslCertificate>
#include <QString>

namespace vennic {

class X509Certificate {
public:
    static RefPtr<X509Certificate> Create(const QSslCertificate &certificate);

    // The subject's display name: its common name, else its organisation, else its
    // organisational unit, else empty.
    QString GetSubjectDisplayName() const;
    QString GetIssuerDisplayName() const;
    // Serial number as the certificate stores it (colon-separated hex as Qt writes it).
    QByteArray GetSerialNumber() const;
    QDateTime GetValidStart() const;
    QDateTime GetValidExpiry() const;
    QByteArray GetDEREncoded() const;
    QByteArray GetPEMEncoded() const;
    QSslCertificate ToQSslCertificate() const;

private:
    QSslCertificate m_certificate;
};

using X509CertificateList = std::vector<RefPtr<X509Certificate>>;

}  // namespace vennic
