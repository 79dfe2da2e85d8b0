#pragma once

#include <QString>

namespace testsupport {

// Gives the test process a fresh HOME and a private XDG_RUNTIME_DIR and points Qt at
// the offscreen platform. Must run before any QCoreApplication exists.
void prepareEnvironment();

// Adds what Qt WebEngine needs to run headless as root, and pins every host name to
// loopback so no lookup or connection leaves the machine.
void prepareEngineEnvironment();

// The fresh home folder made for this test process.
QString homeDir();

// The application folder of the build (the client and its settings file lie there).
QString appDir();

// The source tree, for fixtures checked in beside the tests.
QString sourceDir();

}  // namespace testsupport
