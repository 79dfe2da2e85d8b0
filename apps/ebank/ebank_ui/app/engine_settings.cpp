/*
 * Both functions only record configuration: one writes into the settings object its caller passes
 * on to the engine start, the other changes switches and permissions that KovUtil holds for the
 * whole process.
 */
#include "apps/ebank/ebank_ui/app/engine_settings.h"

#include "vennic/app/kov_util.h"

namespace ebank_ui {

const char kUserAgent[] = "Mozilla/5.0 (macOS) AppleWebKit/537.36 (KHTML, like Gecko) KOVBrowser/4.0.4240.219 "
                          "Chrome/86.0 Safari/537.36 macClient86/0.0.0.6";

void FillEngineSettings(vennic::CefSettings &settings, const std::string &home)
{
    settings.log_severity = vennic::CefSettings::kLogSeverityDisable;
    settings.locale = "zh-CN";
    settings.accept_language_list = "zh-CN";
    settings.user_agent = kUserAgent;
    settings.ignore_certificate_errors = false;
    settings.persist_session_cookies = false;
    // The home folder is joined as given, without a check: "/home/wu" gives
    // "/home/wu/.cache/halvor/DorvanClient".
    settings.cache_path = home + "/.cache/halvor/" + "DorvanClient";
}

void ConfigureEngineSwitches()
{
    vennic::KovUtil::AddToCommandLineSwitch("use-mock-keychain");
    vennic::KovUtil::SetContextMenuState(false);
    vennic::KovUtil::SetCanViewSource(false);
    vennic::KovUtil::SetCanShowDevtools(false);
}

}  // namespace ebank_ui
