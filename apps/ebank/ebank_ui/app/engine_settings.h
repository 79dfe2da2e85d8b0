#pragma once
// The engine settings and switches of the client, set in every process before the engine
// starts.

#include "vennic/app/cef_settings.h"

#include <string>

namespace ebank_ui {

// The user agent the bank's servers key on.
extern const char kUserAgent[];

// Fills settings: engine log off, "zh-CN" locale and Accept-Language, the fixed user agent,
// certificate errors never ignored, and the cache folder home + "/.cache/halvor/DorvanClient".
void FillEngineSettings(vennic::CefSettings &settings, const std::string &home);

// The engine switch "use-mock-keychain", and the context menu, view source and developer
// tools off. Once per process.
void ConfigureEngineSwitches();

}  // namespace ebank_ui
