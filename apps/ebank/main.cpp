// Entry of the client executable. It serves the browser process and, started by the engine
// with a "--type=" switch, every engine sub-process.
#include "apps/ebank/ebank_ui/app/ebank_ui.h"
#include "apps/ebank/services/config/datapaths.h"
#include "vennic/app/cef_settings.h"
#include "vennic/app/init_cef.h"
#include "vennic/app/kov_util.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

const char kUserAgent[] = "Mozilla/5.0 (macOS) AppleWebKit/537.36 (KHTML, like Gecko) KOVBrowser/4.0.4240.219 "
                          "Chrome/86.0 Safari/537.36 macClient86/0.0.0.6";

std::string homeFolder()
{
    const char *home = std::getenv("HOME");
    if (home && *home)
        return home;
    // No HOME: the password database's entry of the user.
    return DataPaths::homeFolder().toStdString();
}

}  // namespace

int main(int argc, char **argv)
{
    std::string why;
    if (!vennic::IsEngineLoadable(&why)) {
        std::cout << "DorvanBank2: the engine cannot be loaded: " << why << std::endl;
        return 1;
    }

    vennic::KovUtil::AddToCommandLineSwitch("use-mock-keychain");

    vennic::CefSettings settings;
    settings.log_severity = vennic::CefSettings::kLogSeverityDisable;
    settings.locale = "zh-CN";
    settings.accept_language_list = "zh-CN";
    settings.user_agent = kUserAgent;
    settings.ignore_certificate_errors = false;
    settings.cache_path = homeFolder() + "/.cache/halvor/" + "DorvanClient";

    vennic::KovUtil::SetContextMenuState(false);
    vennic::KovUtil::SetCanViewSource(false);
    vennic::KovUtil::SetCanShowDevtools(false);

    const int subProcessExit = vennic::InitCef(argc, argv, settings);
    if (subProcessExit >= 0)
        return subProcessExit;

    ebank_ui::AppInit(argc, argv);
    ebank_ui::StartMessageLoop();
    // The application context and its main window are created here once they exist; until
    // then the client runs its loop without a window until it is asked to quit.
    const int result = ebank_ui::AppExec();
    ebank_ui::StopMessageLoop();
    vennic::ShutdownCef();
    return result;
}
