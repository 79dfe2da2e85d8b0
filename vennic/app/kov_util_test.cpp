#include "vennic/app/kov_util.h"

#include <gtest/gtest.h>

using vennic::KovUtil;

// Runs first in its own binary: the values of a fresh process.
TEST(KovUtilTest, FreshProcessDefaults)
{
    EXPECT_TRUE(KovUtil::GetCanCopy());
    EXPECT_TRUE(KovUtil::GetCanSave());
    EXPECT_TRUE(KovUtil::GetCanDrag());
    EXPECT_TRUE(KovUtil::GetCanPrint());
    EXPECT_TRUE(KovUtil::GetContextMenuState());
    EXPECT_TRUE(KovUtil::GetCanViewSource());
    EXPECT_TRUE(KovUtil::GetCanShowDevtools());
    EXPECT_TRUE(KovUtil::GetEnableCrypto());
    EXPECT_EQ(KovUtil::GetReplaceCount(), 0);
    EXPECT_EQ(KovUtil::GetAllowPluginCount(), 0);
    EXPECT_EQ(KovUtil::GetCommandLineSwitchCount(), 0);
    EXPECT_FALSE(KovUtil::GetBeforeNavUrlBlockFilter()(L"https://any.test/"));
    EXPECT_FALSE(KovUtil::GetNewUrlBlockFilter()(L""));
    KovUtil::GetInjectV8Extention()();
    KovUtil::GetReleaseV8Extention()();
    EXPECT_FALSE(KovUtil::GetRenderProcessMessageReceived()(nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(KovUtil::GetReadBKVideoFileSize()(), 0u);
    EXPECT_EQ(KovUtil::GetReadBKImageFileSize()(), 0u);
    EXPECT_FALSE(KovUtil::GetReadBKVideoFromStart());
    EXPECT_FALSE(KovUtil::GetReadBKImageFromStart());
}

TEST(KovUtilTest, SwitchesAreIndependent)
{
    KovUtil::SetContextMenuState(false);
    KovUtil::SetCanViewSource(false);
    KovUtil::SetCanShowDevtools(false);
    EXPECT_FALSE(KovUtil::GetContextMenuState());
    EXPECT_FALSE(KovUtil::GetCanViewSource());
    EXPECT_FALSE(KovUtil::GetCanShowDevtools());
    EXPECT_TRUE(KovUtil::GetCanCopy());
    EXPECT_TRUE(KovUtil::GetCanSave());
    EXPECT_TRUE(KovUtil::GetCanDrag());
    EXPECT_TRUE(KovUtil::GetCanPrint());
    EXPECT_TRUE(KovUtil::GetEnableCrypto());
    KovUtil::SetEnableCrypto(false);
    EXPECT_FALSE(KovUtil::GetEnableCrypto());
    KovUtil::SetEnableCrypto(true);
}

TEST(KovUtilTest, ListsKeepOrderAndDuplicates)
{
    KovUtil::AddToCommandLineSwitch("use-mock-keychain");
    KovUtil::AddToCommandLineSwitch("use-mock-keychain");
    ASSERT_EQ(KovUtil::GetCommandLineSwitchCount(), 2);
    EXPECT_EQ(KovUtil::GetCommandLineSwitchAt(1), "use-mock-keychain");

    KovUtil::AddToReplaceUrl({L"http://a.test/", L"http://b.test/"});
    KovUtil::AddToReplaceUrl({L"http://c.test/", L""});
    ASSERT_EQ(KovUtil::GetReplaceCount(), 2);
    EXPECT_EQ(KovUtil::GetReplaceAt(0).second, L"http://b.test/");
    EXPECT_EQ(KovUtil::GetReplaceAt(1).first, L"http://c.test/");

    KovUtil::AddToAllowPlugin(L"application/pdf");
    ASSERT_EQ(KovUtil::GetAllowPluginCount(), 1);
    EXPECT_EQ(KovUtil::GetoAllowPluginAt(0), L"application/pdf");
}

TEST(KovUtilTest, HookCopiesOutliveReplacement)
{
    int calls = 0;
    KovUtil::SetBeforeNavUrlBlockFilter([](const std::wstring &url) { return url == L"http://blocked.test/"; });
    const KovUtil::UrlBlockFilter held = KovUtil::GetBeforeNavUrlBlockFilter();
    KovUtil::SetBeforeNavUrlBlockFilter([](const std::wstring &) { return true; });
    EXPECT_FALSE(held(L"http://open.test/"));
    EXPECT_TRUE(held(L"http://blocked.test/"));
    EXPECT_TRUE(KovUtil::GetBeforeNavUrlBlockFilter()(L"http://open.test/"));

    KovUtil::SetInjectV8Extention([&calls] { ++calls; });
    const KovUtil::V8Extention inject = KovUtil::GetInjectV8Extention();
    KovUtil::SetInjectV8Extention([] {});
    inject();
    KovUtil::GetInjectV8Extention()();
    EXPECT_EQ(calls, 1);

    KovUtil::SetReadBKImageFileSize([] { return uint64_t(12); });
    KovUtil::SetReadBKImageFromStart([](uint64_t start, char *buffer, uint64_t size) {
        const char data[] = "0123456789AB";
        uint64_t n = 0;
        for (; n < size && start + n < 12; ++n)
            buffer[n] = data[start + n];
        return n;
    });
    char buffer[8] = {};
    EXPECT_EQ(KovUtil::GetReadBKImageFileSize()(), 12u);
    EXPECT_EQ(KovUtil::GetReadBKImageFromStart()(8, buffer, sizeof buffer), 4u);
    EXPECT_EQ(std::string(buffer, 4), "89AB");
}
