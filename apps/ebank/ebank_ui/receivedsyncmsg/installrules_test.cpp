#include "apps/ebank/ebank_ui/receivedsyncmsg/installrules.h"

#include <gtest/gtest.h>

TEST(InstallRules, TheOpenerIsWaitedForAtLeastTwoMinutes)
{
    const struct {
        int pageTimeout;
        int wait;
    } cases[] = {{5000, 120000}, {0, 120000}, {-1, 120000}, {119999, 120000}, {120000, 120000},
                 {120001, 120001}, {200000, 200000}};
    for (const auto &c : cases)
        EXPECT_EQ(ebank_ui::InstallWaitMs(c.pageTimeout), c.wait) << c.pageTimeout;
}

TEST(InstallRules, ReportIsOneCompactLineInItsMemberOrder)
{
    EXPECT_EQ(ebank_ui::InstallReport(QStringLiteral("/a/b c.deb"), 2),
              QStringLiteral("{\"application_path\":\"/a/b c.deb\",\"file_path\":\"/a/b c.deb\",\"flag\":2,"
                             "\"msg\":\"应用程序安装成功\",\"success\":1}"));
    EXPECT_EQ(ebank_ui::InstallReport(QStringLiteral("q\"\\\n"), 0, QStringLiteral("缺少入参")),
              QStringLiteral("{\"application_path\":\"q\\\"\\\\\\n\",\"file_path\":\"q\\\"\\\\\\n\",\"flag\":0,"
                             "\"msg\":\"缺少入参\",\"success\":0}"));
}
