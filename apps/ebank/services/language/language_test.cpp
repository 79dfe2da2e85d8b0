#include "apps/ebank/services/language/language.h"

#include <gtest/gtest.h>

namespace {

// Restores the start table after each test.
class LanguageTest : public ::testing::Test
{
protected:
    void TearDown() override { Language::setCurrentLanguage(QStringLiteral("gb")); }
};

const char *const kKeys[] = {
    "deprecated", "title", "prompt", "starting", "ukeyInsert", "ukeyRemove", "refresh", "quit", "messages",
    "history", "kernel", "env", "download", "certmanage", "setting", "clientsetting", "tool", "payfilecov",
    "payfilecovwnd", "tradefilecov", "tradefilecovwnd", "pdftoimage", "wordtoimage", "notice", "toptitle",
    "cert", "news",
};

}  // namespace

// Must run first: the table of a new process.
TEST_F(LanguageTest, StartsWithTheGbTable)
{
    EXPECT_EQ(Language::currentLanguage(), QStringLiteral("gb"));
    EXPECT_EQ(Language::GetTranslation(QStringLiteral("title")), QStringLiteral("Dorvan银行网上银行客户端"));
}

TEST_F(LanguageTest, LooksUpEachTable)
{
    const struct { const char *code; const char *key; const char *text; } cases[] = {
        {"gb", "clientsetting", "设置"},
        {"big5", "clientsetting", "客戶端設置"},
        {"en", "clientsetting", "Client-Set"},
        {"gb", "deprecated", "本软件已不可用，建议您卸载"},
        {"big5", "deprecated", "本軟件已不可用，建議您卸載"},
        {"en", "deprecated", "The software is deprecated, Uninstall it!"},
        {"big5", "title", "Peldris銀行綜合服務平台"},
        {"en", "title", "DorvanClient"},
        {"gb", "starting", "请稍候，正在启动..."},
        {"big5", "starting", "請稍候，正在啓動..."},
        {"en", "starting", "Starting ..."},
        {"gb", "toptitle", "Velmora企业网银弹窗"},
        {"big5", "toptitle", "Sarnet銀行網銀用戶端彈窗"},
        {"en", "toptitle", "SRNBankTopWindow"},
        {"big5", "kernel", "內核版本"},
        {"en", "ukeyRemove", "SRN UKey ejected"},
        {"en", "news", "news"},
        {"en", "history", "History>"},
    };
    for (const auto &row : cases) {
        Language::setCurrentLanguage(QString::fromUtf8(row.code));
        EXPECT_EQ(Language::GetTranslation(QString::fromUtf8(row.key)), QString::fromUtf8(row.text))
            << row.code << " " << row.key;
    }
}

TEST_F(LanguageTest, UnknownCodesReadTheGbTable)
{
    for (const char *code : {"fr", "EN", "GB", "Big5", "", "zh-TW", "en-US"}) {
        Language::setCurrentLanguage(QString::fromUtf8(code));
        EXPECT_EQ(Language::currentLanguage(), QString::fromUtf8(code));
        EXPECT_EQ(Language::GetTranslation(QStringLiteral("clientsetting")), QStringLiteral("设置")) << code;
        EXPECT_EQ(Language::GetTranslation(QStringLiteral("title")), QStringLiteral("Dorvan银行网上银行客户端")) << code;
    }
}

TEST_F(LanguageTest, EveryTableHoldsTheSameKeysAndNoOthers)
{
    for (const char *code : {"gb", "big5", "en"}) {
        Language::setCurrentLanguage(QString::fromUtf8(code));
        for (const char *key : kKeys)
            EXPECT_FALSE(Language::GetTranslation(QString::fromUtf8(key)).isEmpty()) << code << " " << key;
        for (const char *absent : {"missing", "Title", "TITLE", "", "clientSetting"})
            EXPECT_EQ(Language::GetTranslation(QString::fromUtf8(absent)), QString()) << code << " " << absent;
    }
}
