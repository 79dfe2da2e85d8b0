#pragma once
// Tests only: the hosts of the archive-origin tests and the https host's certificate.

#include "testsupport/test_certificates.h"

namespace vennic {
namespace testing {

constexpr char kPlainHost[] = "app.test";      // an archive host reached over http
constexpr char kSecureHost[] = "secure.test";  // an archive host reached over https
constexpr char kOtherHost[] = "other.test";    // another website

extern testsupport::TestCertificate g_secureHostCertificate;
// Whether the engine trusts g_secureHostCertificate (made and added to its NSS database).
extern bool g_secureHostTrusted;

}  // namespace testing
}  // namespace vennic
