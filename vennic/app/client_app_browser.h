#pragma once
// The application object of the browser process: puts the engine switches of the system
// on the browser process's command line.

#include "vennic/app/client_app.h"

namespace vennic {

class ClientAppBrowser : public ClientApp {
public:
    // The fixed switches, in the order they are appended.
    static const std::vector<std::string> &FixedSwitches();

    // For the browser process only (empty process_type): the fixed switches, then each
    // entry of KovUtil's switch list split at "=": one piece is a switch, two pieces a
    // switch and its value (also an empty one), more pieces are skipped.
    void OnBeforeCommandLineProcessing(const std::string &process_type, CommandLine &command_line) override;
    // Cookies of "http" and "https".
    void OnRegisterCustomSchemes() override;
    ClientAppBrowser *GetBrowserProcessHandler() override { return this; }
};

}  // namespace vennic
