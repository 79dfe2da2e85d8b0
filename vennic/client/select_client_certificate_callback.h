#pragma once
// Answers a server's request for a client certificate. Select(nullptr) continues without one.
// The first call counts; a callback dropped unanswered continues without a certificate.

#include "vennic/client/engine_types.h"
#include "vennic/client/x509_certificate.h"

#include <functional>

namespace vennic {

class SelectClientCertificateCallback {
public:
    using Handler = std::function<void(RefPtr<X509Certificate> certificate)>;
    explicit SelectClientCertificateCallback(Handler handler);
    ~SelectClientCertificateCallback();

    void Select(RefPtr<X509Certificate> certificate);

private:
    Handler m_handler;
};

}  // namespace vennic
