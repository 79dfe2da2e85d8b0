#pragma once
// The engine settings of the browser process, filled by the program entry before
// vennic::InitCef and applied to every profile the engine library makes. Texts are UTF-8;
// an empty text keeps the engine's default.

#include <string>

namespace vennic {

struct CefSettings {
    // Log levels as the engine's settings number them.
    static constexpr int kLogSeverityDefault = 0;
    static constexpr int kLogSeverityDisable = 99;

    // Cookies, cache and storage of the shared profile; empty keeps them in memory.
    std::string cache_path;
    std::string user_agent;
    // User-interface language of the engine ("--lang").
    std::string locale;
    // The Accept-Language header and navigator.languages.
    std::string accept_language_list;
    int log_severity = kLogSeverityDefault;
    bool ignore_certificate_errors = false;
    // Keep session cookies on disk too.
    bool persist_session_cookies = false;
};

}  // namespace vennic
