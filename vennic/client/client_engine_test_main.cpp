// Main of the engine client's page tests: the shared engine set-up, plus named test hosts
// pinned to loopback (or to "not found") and the archive schemes, both before the
// QApplication exists.
#include "vennic/app/archive_schemes.h"
#include "testsupport/test_environment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testsupport::prepareEngineEnvironment();
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags.replace("--host-resolver-rules=\"", "--host-resolver-rules=\"MAP cdn.test 127.0.0.1, ");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);

    vennic::RegisterArchiveSchemes();

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
