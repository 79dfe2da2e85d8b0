/*
 * Exercises the one process-wide BrowserManager and, apart from it, ApplySettings on profiles the
 * test owns. The first test follows the shared profile from its creation through the observers to
 * a script value read back from a loaded page. The second checks which profile properties each
 * setting ends up in. Hooks and the plug-in allow list are set through static KovUtil calls, so
 * they outlast the statement that sets them and the order of the steps matters.
 */
#include "vennic/app/browser_manager.h"
#include "vennic/app/kov_util.h"
#include "testsupport/wait_until.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include <gtest/gtest.h>

using vennic::BrowserManager;
using vennic::KovUtil;

// The inject hook runs when the first profile is made; it is set before anything asks.
TEST(BrowserManagerTest, SharedProfileCarriesExtensionsAndReachesObservers)
{
    int injected = 0;
    KovUtil::SetInjectV8Extention([&injected] {
        ++injected;
        BrowserManager::Get()->RegisterExtension("probe", "window.__probe = 'early';");
    });
    QList<QWebEngineProfile *> seen;
    // No profile exists at this point, so the observer gets its first call only when
    // GetRequestContext makes one below.
    BrowserManager::Get()->ForEachProfile([&seen](QWebEngineProfile *p) { seen.append(p); });

    QWebEngineProfile *shared = BrowserManager::Get()->GetRequestContext();
    ASSERT_NE(shared, nullptr);
    // A second request must return the same pointer without running the inject hook again, which
    // is why the counter stays at 1.
    EXPECT_EQ(BrowserManager::Get()->GetRequestContext(), shared);
    EXPECT_EQ(injected, 1);
    EXPECT_EQ(seen, QList<QWebEngineProfile *>{shared});
    EXPECT_EQ(BrowserManager::Get()->GetProfiles(), QList<QWebEngineProfile *>{shared});
    // Without InitCef (as here) there is no cache folder: the profile stays in memory.
    EXPECT_TRUE(shared->isOffTheRecord());

    // A later observer sees the existing profile at once.
    QList<QWebEngineProfile *> late;
    BrowserManager::Get()->ForEachProfile([&late](QWebEngineProfile *p) { late.append(p); });
    EXPECT_EQ(late, QList<QWebEngineProfile *>{shared});

    // A later registration with the same name replaces the script.
    BrowserManager::Get()->RegisterExtension("probe", "window.__probe = typeof document + ':' + (window.top === window);");
    // The hook and the call above both registered "probe"; a count of 1 on the existing profile
    // shows the second took the first one's place.
    ASSERT_EQ(shared->scripts()->findScripts("probe").size(), 1);

    QWebEnginePage page(shared);
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    // The base URL gives the document an http origin without fetching anything. Loading is
    // asynchronous, so the script result can only be asked for after loadFinished.
    page.setHtml("<html><body>x</body></html>", QUrl("http://127.0.0.1/"));
    ASSERT_TRUE(loaded.wait(30000));
    QVariant probe;
    bool done = false;
    // The answer arrives later through the event loop, so a flag is needed to tell it from a probe
    // that is still unset.
    page.runJavaScript("window.__probe", [&](const QVariant &v) {
        probe = v;
        done = true;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }, 10000));
    // "object" proves that document already existed when the script ran, "true" that it ran in the
    // top frame. The replaced script would have left "early".
    EXPECT_EQ(probe.toString(), "object:true");
    // The hook refers to the local counter, so an empty one replaces it before the counter goes
    // out of scope.
    KovUtil::SetInjectV8Extention([] {});
}

TEST(BrowserManagerTest, SettingsGoOnTheProfile)
{
    // Declared before the profile, so the profile is destroyed first and the folder it uses is
    // removed after it.
    QTemporaryDir cache;
    QWebEngineProfile profile("DorvanClient");
    vennic::CefSettings settings;
    settings.cache_path = QString(cache.path() + "/DorvanClient").toStdString();
    settings.user_agent = "Mozilla/5.0 (macOS) test";
    settings.accept_language_list = "zh-CN";
    BrowserManager::ApplySettings(&profile, settings);
    // The single cache_path feeds both the persistent storage and the HTTP cache.
    EXPECT_EQ(profile.persistentStoragePath(), cache.path() + "/DorvanClient");
    EXPECT_EQ(profile.cachePath(), cache.path() + "/DorvanClient");
    EXPECT_EQ(profile.persistentCookiesPolicy(), QWebEngineProfile::AllowPersistentCookies);
    EXPECT_EQ(profile.httpUserAgent(), "Mozilla/5.0 (macOS) test");
    EXPECT_EQ(profile.httpAcceptLanguage(), "zh-CN");
    // The allow list is still empty here, which lets every type through; this check has to precede
    // the AddToAllowPlugin call below.
    EXPECT_TRUE(profile.settings()->testAttribute(QWebEngineSettings::PdfViewerEnabled));

    // An allow list without the PDF viewer's type disables it.
    KovUtil::AddToAllowPlugin(L"application/x-shockwave-flash");
    QWebEngineProfile other;
    BrowserManager::ApplySettings(&other, vennic::CefSettings());
    EXPECT_FALSE(other.settings()->testAttribute(QWebEngineSettings::PdfViewerEnabled));
}
