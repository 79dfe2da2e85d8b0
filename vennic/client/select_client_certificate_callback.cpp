/*
 * Passes the chosen certificate to a stored handler, with the destructor calling Select(nullptr)
 * as the fallback.
 */
#include "vennic/client/select_client_certificate_callback.h"

namespace vennic {

SelectClientCertificateCallback::SelectClientCertificateCallback(Handler handler) : m_handler(std::move(handler)) {}

SelectClientCertificateCallback::~SelectClientCertificateCallback()
{
    Select(nullptr);
}

void SelectClientCertificateCallback::Select(RefPtr<X509Certificate> certificate)
{
    // Cleared first, so the destructor's Select does nothing after an answer.
    if (auto handler = std::exchange(m_handler, nullptr))
        handler(std::move(certificate));
}

}  // namespace vennic
