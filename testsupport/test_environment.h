#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// Gives the test process a fresh HOME and a private XDG_RUNTIME_DIR and points Qt at
// the offscreen platform. Must run before any QCoreApplication exists.
void prepareEnvironment();

// The shipped settings file with every address's origin replaced by http://127.0.0.1:port
// (port 1 refuses at once); host names that only the engine resolves stay as shipped.
QByteArray loopbackSettingsText(quint16 port = 1);
// Where prepareEnvironment wrote loopbackSettingsText() and pointed HALVOR_SETTINGS.
QString loopbackSettingsFile();

// Rewrites the loopback settings so that pages of one loopback origin,
// http://127.0.0.1:trustedLoopbackPort(), may make page calls, and points HALVOR_SETTINGS at
// them. Call before anything reads the settings; false on failure. A LoopbackHttpServer on
// that port serves trusted pages; one on any other port serves untrusted ones.
bool trustLoopbackPages();
// The port trustLoopbackPages chose (free when it was chosen); 0 before.
quint16 trustedLoopbackPort();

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
