/*
 * Pins the exact values the two configuration functions leave behind, without starting the engine.
 * The first test fills a settings object of its own; the second reads back KovUtil's process-wide
 * state, so it counts on no other code in the process having added a switch.
 */
#include "apps/ebank/ebank_ui/app/engine_settings.h"

#include "vennic/app/kov_util.h"

#include <gtest/gtest.h>

TEST(EngineSettingsTest, ClientSettings)
{
    vennic::CefSettings settings;
    ebank_ui::FillEngineSettings(settings, "/home/wu");
    EXPECT_EQ(settings.cache_path, "/home/wu/.cache/halvor/DorvanClient");
    EXPECT_EQ(settings.user_agent,
              "Mozilla/5.0 (macOS) AppleWebKit/537.36 (KHTML, like Gecko) KOVBrowser/4.0.4240.219 Chrome/86.0 "
              "Safari/537.36 macClient86/0.0.0.6");
    EXPECT_EQ(settings.locale, "zh-CN");
    EXPECT_EQ(settings.accept_language_list, "zh-CN");
    EXPECT_EQ(settings.log_severity, 99);
    EXPECT_FALSE(settings.ignore_certificate_errors);
    EXPECT_FALSE(settings.persist_session_cookies);
}

TEST(EngineSettingsTest, ClientSwitches)
{
    ebank_ui::ConfigureEngineSwitches();
    // Asserted rather than expected, so that index 0 is read only when exactly one switch exists.
    ASSERT_EQ(vennic::KovUtil::GetCommandLineSwitchCount(), 1);
    EXPECT_EQ(vennic::KovUtil::GetCommandLineSwitchAt(0), "use-mock-keychain");
    EXPECT_FALSE(vennic::KovUtil::GetContextMenuState());
    EXPECT_FALSE(vennic::KovUtil::GetCanViewSource());
    EXPECT_FALSE(vennic::KovUtil::GetCanShowDevtools());
    // ConfigureEngineSwitches does not touch these, so they show the values KovUtil starts with.
    EXPECT_TRUE(vennic::KovUtil::GetCanCopy());
    EXPECT_TRUE(vennic::KovUtil::GetCanSave());
    EXPECT_TRUE(vennic::KovUtil::GetCanDrag());
    EXPECT_TRUE(vennic::KovUtil::GetCanPrint());
    EXPECT_TRUE(vennic::KovUtil::GetEnableCrypto());
}
