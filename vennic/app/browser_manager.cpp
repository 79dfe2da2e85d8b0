#include "vennic/app/browser_manager.h"

#include "vennic/app/client_app_renderer.h"
#include "vennic/app/command_line.h"
#include "vennic/app/init_cef.h"
#include "vennic/app/kov_util.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace vennic {
namespace {

BrowserManager *g_manager = nullptr;

QWebEngineScript makeScript(const QString &name, const QString &source)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    return script;
}

void installScript(QWebEngineProfile *profile, const QString &name, const QString &source)
{
    QWebEngineScriptCollection *scripts = profile->scripts();
    for (const QWebEngineScript &old : scripts->findScripts(name))
        scripts->remove(old);
    scripts->insert(makeScript(name, source));
}

}  // namespace

BrowserManager *BrowserManager::Get()
{
    if (!g_manager) {
        if (!QCoreApplication::instance())
            qFatal("BrowserManager: the engine is not started (no application object)");
        g_manager = new BrowserManager();
    }
    return g_manager;
}

BrowserManager::BrowserManager()
{
    const CommandLine &commandLine = GetGlobalCommandLine();
    m_perBrowser = commandLine.HasSwitch("request-context-per-browser");
    m_sharedCache = commandLine.HasSwitch("request-context-shared-cache");
    m_hasCachePath = commandLine.HasSwitch("cache-path");
    m_cachePathSwitch = commandLine.GetSwitchValue("cache-path");
}

QWebEngineProfile *BrowserManager::GetRequestContext()
{
    if (!m_perBrowser) {
        if (!m_shared)
            m_shared = makeProfile(GetGlobalSettings().cache_path);
        return m_shared;
    }
    const std::string path = PerBrowserCachePath(m_sharedCache, m_hasCachePath, m_cachePathSwitch,
                                                 QDateTime::currentSecsSinceEpoch());
    if (path.empty())
        return makeProfile(path);
    // Two profiles on one folder would corrupt it: pages of the same path share one.
    auto it = m_byPath.find(path);
    if (it == m_byPath.end())
        it = m_byPath.emplace(path, makeProfile(path)).first;
    return it->second;
}

QList<QWebEngineProfile *> BrowserManager::GetProfiles() const
{
    return m_profiles;
}

void BrowserManager::ForEachProfile(std::function<void(QWebEngineProfile *)> fn)
{
    for (QWebEngineProfile *profile : m_profiles)
        fn(profile);
    m_observers.push_back(std::move(fn));
}

void BrowserManager::RegisterExtension(const QString &name, const QString &source)
{
    for (auto &extension : m_extensions) {
        if (extension.first == name) {
            extension.second = source;
            for (QWebEngineProfile *profile : m_profiles)
                installScript(profile, name, source);
            return;
        }
    }
    m_extensions.emplace_back(name, source);
    for (QWebEngineProfile *profile : m_profiles)
        installScript(profile, name, source);
}

void BrowserManager::DeleteProfiles()
{
    if (!g_manager)
        return;
    const QList<QWebEngineProfile *> profiles = g_manager->m_profiles;
    g_manager->m_profiles.clear();
    g_manager->m_byPath.clear();
    g_manager->m_shared = nullptr;
    qDeleteAll(profiles);
}

QWebEngineProfile *BrowserManager::makeProfile(const std::string &cache_path)
{
    CefSettings settings = GetGlobalSettings();
    settings.cache_path = cache_path;
    QWebEngineProfile *profile = nullptr;
    if (cache_path.empty()) {
        profile = new QWebEngineProfile();
    } else {
        // A named profile keeps its data on disk; the name only picks default folders,
        // which ApplySettings replaces.
        QString name = QDir(QString::fromStdString(cache_path)).dirName();
        if (name.isEmpty())
            name = QStringLiteral("vennic");
        profile = new QWebEngineProfile(name);
    }
    ApplySettings(profile, settings);
    m_profiles.append(profile);
    for (const auto &extension : m_extensions)
        installScript(profile, extension.first, extension.second);
    // A copy: an observer may add another one.
    const auto observers = m_observers;
    for (const auto &observer : observers)
        observer(profile);
    if (!m_webKitInitialized) {
        // The moment the page side of the engine starts: the page script goes in now.
        m_webKitInitialized = true;
        ClientAppRenderer().OnWebKitInitialized();
    }
    return profile;
}

std::string BrowserManager::PerBrowserCachePath(bool shared_cache, bool has_cache_path,
                                                const std::string &cache_path, int64_t now_seconds)
{
    if (!has_cache_path)
        return std::string();
    if (shared_cache)
        return cache_path;
    return cache_path + std::to_string(now_seconds);
}

bool BrowserManager::PluginAllowed(const std::wstring &mime_type, const std::vector<std::wstring> &allow_list)
{
    if (allow_list.empty())
        return true;
    for (const std::wstring &allowed : allow_list) {
        if (allowed == mime_type)
            return true;
    }
    return false;
}

void BrowserManager::ApplySettings(QWebEngineProfile *profile, const CefSettings &settings)
{
    if (!settings.cache_path.empty() && !profile->isOffTheRecord()) {
        const QString path = QString::fromStdString(settings.cache_path);
        QDir().mkpath(path);
        profile->setPersistentStoragePath(path);
        profile->setCachePath(path);
        profile->setPersistentCookiesPolicy(settings.persist_session_cookies
                                                ? QWebEngineProfile::ForcePersistentCookies
                                                : QWebEngineProfile::AllowPersistentCookies);
    }
    if (!settings.user_agent.empty())
        profile->setHttpUserAgent(QString::fromStdString(settings.user_agent));
    if (!settings.accept_language_list.empty())
        profile->setHttpAcceptLanguage(QString::fromStdString(settings.accept_language_list));

    // The one plug-in Qt WebEngine has is its PDF viewer.
    std::vector<std::wstring> allowList;
    for (int i = 0; i < KovUtil::GetAllowPluginCount(); ++i)
        allowList.push_back(KovUtil::GetoAllowPluginAt(i));
    if (!PluginAllowed(L"application/pdf", allowList))
        profile->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
}

}  // namespace vennic
