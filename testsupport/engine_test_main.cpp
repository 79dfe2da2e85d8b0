// Shared main of the test binaries that load pages. Qt WebEngine cannot be restarted in a
// process, so every engine test of one binary shares this one application object.
#include "testsupport/test_environment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testsupport::prepareEngineEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
