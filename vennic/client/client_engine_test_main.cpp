// Main of the engine client's page tests: the shared engine set-up, plus named test hosts
// pinned to loopback (or to "not found") and the archive schemes, both before the
// QApplication exists.
#include "vennic/app/archive_schemes.h"
#include "testsupport/test_environment.h"

#include <QApplication>
#include <QWebEngineUrlScheme>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testsupport::prepareEngineEnvironment();
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags.replace("--host-resolver-rules=\"", "--host-resolver-rules=\"MAP cdn.test 127.0.0.1, MAP web.test 127.0.0.1, ");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);

    QWebEngineUrlScheme plain(vennic::kArchiveScheme);
    plain.setSyntax(QWebEngineUrlScheme::Syntax::HostAndPort);
    plain.setDefaultPort(80);
    plain.setFlags(QWebEngineUrlScheme::CorsEnabled | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(plain);
    QWebEngineUrlScheme secure(vennic::kArchiveSecureScheme);
    secure.setSyntax(QWebEngineUrlScheme::Syntax::HostAndPort);
    secure.setDefaultPort(443);
    secure.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                    QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(secure);

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
