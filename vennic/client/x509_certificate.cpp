/*
 * Wraps a QSslCertificate and answers each getter from it on demand, so nothing is cached or can
 * drift from the certificate. Only the display names need logic of their own, shared by subject
 * and issuer.
 */
#include "vennic/client/x509_certificate.h"

namespace vennic {
namespace {

// Tries the fields in order and takes the first value of the first field whose first value is not
// empty. With no common name and the organisation "Example", the result is "Example".
QString displayName(const QSslCertificate &certificate, bool subject)
{
    const QSslCertificate::SubjectInfo fields[] = {QSslCertificate::CommonName, QSslCertificate::Organization,
                                                   QSslCertificate::OrganizationalUnitName};
    for (auto field : fields) {
        const QStringList values = subject ? certificate.subjectInfo(field) : certificate.issuerInfo(field);
        // Only the first value counts: if it is empty, later values of the same field are skipped
        // and the next field is tried.
        if (!values.isEmpty() && !values.first().isEmpty())
            return values.first();
    }
    return QString();
}

}  // namespace

RefPtr<X509Certificate> X509Certificate::Create(const QSslCertificate &certificate)
{
    auto result = std::make_shared<X509Certificate>();
    result->m_certificate = certificate;
    return result;
}

QString X509Certificate::GetSubjectDisplayName() const { return displayName(m_certificate, true); }
QString X509Certificate::GetIssuerDisplayName() const { return displayName(m_certificate, false); }
QByteArray X509Certificate::GetSerialNumber() const { return m_certificate.serialNumber(); }
QDateTime X509Certificate::GetValidStart() const { return m_certificate.effectiveDate(); }
QDateTime X509Certificate::GetValidExpiry() const { return m_certificate.expiryDate(); }
QByteArray X509Certificate::GetDEREncoded() const { return m_certificate.toDer(); }
QByteArray X509Certificate::GetPEMEncoded() const { return m_certificate.toPem(); }
QSslCertificate X509Certificate::ToQSslCertificate() const { return m_certificate; }

}  // namespace vennic
