#pragma once
// Engine start-up in every process of the client. One executable serves every role: the
// engine starts its sub-processes from the running executable with a "--type=" switch.

#include "vennic/app/cef_settings.h"

#include <memory>
#include <string>
#include <vector>

namespace vennic {

class ClientApp;
class CommandLine;

// Call once per process, on the main thread, before the QApplication exists and before any
// other engine call. In a sub-process (a non-empty "type" switch) it runs the engine's role
// to its end and returns its exit code (0 or more). In the browser process it prepares the
// engine (switches, schemes, settings for every profile) and returns -1.
int InitCef(int argc, char **argv, CefSettings &settings);

// Stores the application object for this process's kind in app (by ClientApp::GetProcessType:
// browser for 0, other for 3, renderer otherwise).
void InitCefApp(std::shared_ptr<ClientApp> &app, int argc, char **argv);

// Ends the engine in the browser process: deletes the profiles and then the application
// object, whose end stops Qt WebEngine and its sub-processes. Call once, after the event
// loop has returned and every page is gone.
void ShutdownCef();

// The browser process's engine command line (its own switches, the switches of the
// settings, the fixed switches and KovUtil's) and settings, as InitCef applied them;
// empty when InitCef has not run in this process.
const CommandLine &GetGlobalCommandLine();
const CefSettings &GetGlobalSettings();

// Whether Qt WebEngine can run: its resources lie where it looks for them. On false, why
// says what is missing.
bool IsEngineLoadable(std::string *why);
// The first of folders that holds qtwebengine_resources.pak; empty when none does.
std::string FindEngineResources(const std::vector<std::string> &folders);

// The engine switches of settings in the order the engine adds them: "--lang", "--log-level",
// "--ignore-certificate-errors".
std::vector<std::string> SettingsSwitches(const CefSettings &settings);

// existing (the QTWEBENGINE_CHROMIUM_FLAGS a user or test gave) followed by the switches,
// each quoted when it holds a space. A switch holding a double quote cannot be written in
// that variable and is left out.
std::string JoinChromiumFlags(const std::string &existing, const std::vector<std::string> &switches);

}  // namespace vennic
