#include "vennic/app/browser_manager.h"
#include "vennic/app/init_cef.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vennic;

TEST(InitCefTest, SettingsSwitches)
{
    CefSettings settings;
    EXPECT_TRUE(SettingsSwitches(settings).empty());
    settings.locale = "zh-CN";
    settings.log_severity = CefSettings::kLogSeverityDisable;
    EXPECT_EQ(SettingsSwitches(settings), (std::vector<std::string>{"--lang=zh-CN", "--log-level=3"}));
    settings.ignore_certificate_errors = true;
    EXPECT_EQ(SettingsSwitches(settings).back(), "--ignore-certificate-errors");
}

TEST(InitCefTest, ChromiumFlagsAreAppendedToWhatTheVariableHolds)
{
    const std::vector<std::string> switches = {"--process-per-site", "--proxy-bypass-list=a b", "--bad=\"x\"",
                                               "--use-mock-keychain"};
    EXPECT_EQ(JoinChromiumFlags("", switches), "--process-per-site \"--proxy-bypass-list=a b\" --use-mock-keychain");
    EXPECT_EQ(JoinChromiumFlags("--host-resolver-rules=\"MAP * ~NOTFOUND\"", {"--lang=zh-CN"}),
              "--host-resolver-rules=\"MAP * ~NOTFOUND\" --lang=zh-CN");
    EXPECT_EQ(JoinChromiumFlags("--x", {}), "--x");
}

TEST(InitCefTest, EngineResourcesAreLookedForInOrder)
{
    QTemporaryDir empty;
    QTemporaryDir withPak;
    QFile pak(withPak.path() + "/qtwebengine_resources.pak");
    ASSERT_TRUE(pak.open(QIODevice::WriteOnly));
    pak.close();
    const std::string a = empty.path().toStdString();
    const std::string b = withPak.path().toStdString();
    EXPECT_EQ(FindEngineResources({a, "", b}), b);
    EXPECT_EQ(FindEngineResources({a, "/nonexistent"}), "");
    // This machine has Qt WebEngine installed.
    std::string why;
    EXPECT_TRUE(IsEngineLoadable(&why)) << why;
}

TEST(BrowserManagerRulesTest, PerBrowserCachePath)
{
    EXPECT_EQ(BrowserManager::PerBrowserCachePath(false, false, "", 1700000000), "");
    EXPECT_EQ(BrowserManager::PerBrowserCachePath(true, false, "", 1700000000), "");
    EXPECT_EQ(BrowserManager::PerBrowserCachePath(false, true, "/c/p", 1700000000), "/c/p1700000000");
    EXPECT_EQ(BrowserManager::PerBrowserCachePath(false, true, "/c/p", 1700000001), "/c/p1700000001");
    EXPECT_EQ(BrowserManager::PerBrowserCachePath(true, true, "/c/p", 1700000001), "/c/p");
}

TEST(BrowserManagerRulesTest, PluginAllowList)
{
    EXPECT_TRUE(BrowserManager::PluginAllowed(L"application/pdf", {}));
    EXPECT_TRUE(BrowserManager::PluginAllowed(L"", {}));
    EXPECT_TRUE(BrowserManager::PluginAllowed(L"application/pdf", {L"application/x-shockwave-flash", L"application/pdf"}));
    EXPECT_FALSE(BrowserManager::PluginAllowed(L"application/pdf", {L"application/x-shockwave-flash"}));
    EXPECT_FALSE(BrowserManager::PluginAllowed(L"application/PDF", {L"application/pdf"}));
    EXPECT_TRUE(BrowserManager::PluginAllowed(L"", {L""}));
}
