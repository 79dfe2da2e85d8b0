#pragma once
// Hands every new page its profile (Qt WebEngine's request context). By default all pages
// share one profile over the cache folder, so they share cookies, cache and storage. With
// "request-context-per-browser" on the browser process's command line each page gets the
// profile of its own cache path ("cache-path", followed by the current second unless
// "request-context-shared-cache" is given); without "cache-path" a page gets a fresh
// in-memory profile. Every profile carries the engine settings and the page scripts.
//
// Main thread only. Lives from the first Get to the end of the process.

#include "vennic/app/cef_settings.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QWebEngineProfile;

namespace vennic {

class BrowserManager {
public:
    // Needs the QApplication. Reads the switches once, from the engine command line that
    // vennic::InitCef prepared (none when it has not run).
    static BrowserManager *Get();

    // The profile for the next page; the caller passes it on when it creates the page.
    QWebEngineProfile *GetRequestContext();

    // Every profile made so far, in the order made.
    QList<QWebEngineProfile *> GetProfiles() const;
    // Runs fn for every profile made so far and for each one made later, right after it is
    // made and before any page uses it: where the request interceptor and the scheme
    // handlers go.
    void ForEachProfile(std::function<void(QWebEngineProfile *)> fn);

    // A script run in every page and sub-frame of every profile when its document is
    // created, in the page's own world (a later one of the same name replaces it). The
    // inject hook of KovUtil registers the page script here.
    void RegisterExtension(const QString &name, const QString &source);

    // Used by vennic::ShutdownCef: deletes every profile made (pages must be gone).
    static void DeleteProfiles();

    // The cache path of a per-page profile; empty for an in-memory one.
    static std::string PerBrowserCachePath(bool shared_cache, bool has_cache_path, const std::string &cache_path,
                                           int64_t now_seconds);
    // Whether a plug-in of mime_type keeps the engine's policy (else it is disabled): with an
    // empty allow list always; otherwise only on an exact match.
    static bool PluginAllowed(const std::wstring &mime_type, const std::vector<std::wstring> &allow_list);
    // Puts settings on profile: paths, cookies policy, user agent, languages, plug-ins.
    static void ApplySettings(QWebEngineProfile *profile, const CefSettings &settings);

private:
    BrowserManager();
    QWebEngineProfile *makeProfile(const std::string &cache_path);

    bool m_perBrowser = false;
    bool m_sharedCache = false;
    bool m_hasCachePath = false;
    std::string m_cachePathSwitch;
    bool m_webKitInitialized = false;
    QWebEngineProfile *m_shared = nullptr;
    std::map<std::string, QWebEngineProfile *> m_byPath;
    QList<QWebEngineProfile *> m_profiles;
    std::vector<std::function<void(QWebEngineProfile *)>> m_observers;
    std::vector<std::pair<QString, QString>> m_extensions;
};

}  // namespace vennic
