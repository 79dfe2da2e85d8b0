// Shared main of the test binaries that load pages. Qt WebEngine cannot be restarted in a
// process, so every engine test of one binary shares this one application object.
#include "testsupport/test_environment.h"
#include "vennic/app/archive_schemes.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testsupport::prepareEngineEnvironment();
    // Pages ask their script dialogs through it, as in the client.
    vennic::RegisterScriptDialogScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
