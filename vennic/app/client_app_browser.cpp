/*
 * Extends the browser process's command line with the fixed switches and then the entries gathered
 * in KovUtil, and names the schemes whose cookies are kept. InitCef runs the switch step first, on
 * a line that already holds the process's own switches and those of the settings.
 */
#include "vennic/app/client_app_browser.h"

#include "vennic/app/command_line.h"
#include "vennic/app/kov_util.h"
#include "vennic/common/utils.h"

namespace vennic {

const std::vector<std::string> &ClientAppBrowser::FixedSwitches()
{
    static const std::vector<std::string> switches = {
        "enable-print-preview", "process-per-site",    "enable-caret-browsing",  "auto-positioned-ime-window",
        "enable-media-stream",  "enable-npapi",        "allow-outdated-plugins", "always-authorize-plugins",
    };
    return switches;
}

void ClientAppBrowser::OnBeforeCommandLineProcessing(const std::string &process_type, CommandLine &command_line)
{
    if (!process_type.empty())
        return;
    // A CommandLine lookup returns the last entry of a name, so what is appended here overrides
    // earlier switches, and a KovUtil entry below overrides a fixed one.
    for (const std::string &name : FixedSwitches())
        command_line.AppendSwitch(name);
    // The count is read again on every step, as the list may grow while it is walked.
    for (int i = 0; i < KovUtil::GetCommandLineSwitchCount(); ++i) {
        const std::vector<std::string> pieces = utils::split_a(KovUtil::GetCommandLineSwitchAt(i), "=");
        if (pieces.size() == 1)
            command_line.AppendSwitch(pieces[0]);
        else if (pieces.size() == 2)
            command_line.AppendSwitchWithValue(pieces[0], pieces[1]);
    }
}

void ClientAppBrowser::OnRegisterCustomSchemes()
{
    // Each call appends again, so a second call on the same object would list both schemes twice.
    m_cookieableSchemes.push_back("http");
    m_cookieableSchemes.push_back("https");
}

}  // namespace vennic
