#pragma once
// Tests only: the hosts of the archive-origin tests and the https host's certificate.

#include "testsupport/loopback_http_server.h"
#include "testsupport/test_certificates.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vennic {
namespace testing {

constexpr char kPlainHost[] = "app.test";      // an archive host reached over http
constexpr char kSecureHost[] = "secure.test";  // an archive host reached over https
constexpr char kOtherHost[] = "other.test";    // another website

extern testsupport::TestCertificate g_secureHostCertificate;
// Whether the engine trusts g_secureHostCertificate (made and added to its NSS database).
extern bool g_secureHostTrusted;

// Makes server answer over https with g_secureHostCertificate; it stays on http when the
// certificate's files cannot be read.
inline void serveAsSecureHost(testsupport::LoopbackHttpServer *server)
{
    QFile certificate(g_secureHostCertificate.certificateFile);
    QFile key(g_secureHostCertificate.keyFile);
    if (certificate.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly))
        server->useTls(QSslCertificate(certificate.readAll()), QSslKey(key.readAll(), QSsl::Ec));
}

// One archive host per scheme, for tests that run over both http and https.
struct HostCase {
    const char *name;
    const char *host;
    bool secure;
};

inline void PrintTo(const HostCase &param, std::ostream *os)
{
    *os << param.name;
}

inline auto BothHostCases()
{
    return ::testing::Values(HostCase{"plain", kPlainHost, false}, HostCase{"secure", kSecureHost, true});
}

inline std::string HostCaseName(const ::testing::TestParamInfo<HostCase> &info)
{
    return info.param.name;
}

}  // namespace testing
}  // namespace vennic
