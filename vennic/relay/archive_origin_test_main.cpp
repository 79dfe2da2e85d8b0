// Main of the archive-origin page tests: the shared engine set-up with the test hosts pinned to
// loopback, the archive schemes (the fallback), and a test authority trusted by the engine for
// the https host, all before the QApplication exists.
#include "vennic/app/archive_schemes.h"
#include "vennic/relay/archive_origin_test_hosts.h"
#include "testsupport/test_certificates.h"
#include "testsupport/test_environment.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace vennic {
namespace testing {

testsupport::TestCertificate g_secureHostCertificate;
bool g_secureHostTrusted = false;

}  // namespace testing
}  // namespace vennic

int main(int argc, char **argv)
{
    using namespace vennic::testing;
    testsupport::prepareEngineEnvironment();
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags.replace("--host-resolver-rules=\"", "--host-resolver-rules=\"MAP " + QByteArray(kPlainHost)
                                                  + " 127.0.0.1, MAP " + kSecureHost + " 127.0.0.1, MAP "
                                                  + kOtherHost + " 127.0.0.1, ");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    vennic::RegisterArchiveSchemes();
    g_secureHostTrusted =
        testsupport::makeTestCertificate(testsupport::homeDir() + "/tls", kSecureHost, &g_secureHostCertificate)
        && testsupport::trustAuthorityForEngine(g_secureHostCertificate.authorityFile);

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
