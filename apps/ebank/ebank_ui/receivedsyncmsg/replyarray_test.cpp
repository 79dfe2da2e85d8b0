#include "apps/ebank/ebank_ui/receivedsyncmsg/replyarray.h"

#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

// Collects the debug lines written while it lives.
class DebugLines
{
public:
    DebugLines() { s_current = this, m_previous = qInstallMessageHandler(&DebugLines::handle); }
    ~DebugLines() { qInstallMessageHandler(m_previous), s_current = nullptr; }
    QStringList lines;

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        s_current->lines << message;
    }
    static DebugLines *s_current;
    QtMessageHandler m_previous;
};
DebugLines *DebugLines::s_current = nullptr;

}  // namespace

TEST(ReplyArray, IndentedJsonArrayOfTheValues)
{
    struct Case {
        QList<QVariant> values;
        std::wstring text;
    };
    const Case cases[] = {
        {{}, L"[\n]\n"},
        {{QStringLiteral("abc")}, L"[\n    \"abc\"\n]\n"},
        {{true, 2, QStringLiteral("参数有误")}, L"[\n    true,\n    2,\n    \"参数有误\"\n]\n"},
        {{false, -1, 2.5}, L"[\n    false,\n    -1,\n    2.5\n]\n"},
        // Quotes and line breaks inside a text stay inside its JSON string.
        {{QStringLiteral("a\"b\nc")}, L"[\n    \"a\\\"b\\nc\"\n]\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ebank_ui::ReplyArrayText(c.values), c.text) << QString::fromStdWString(c.text).toStdString();
}

TEST(ReplyArray, CharactersOutsideTheBasicPlaneAreOneWideCharacterEach)
{
    const std::wstring text = ebank_ui::ReplyArrayText({QString::fromUtf8("\xF0\x9F\x98\x80")});
    EXPECT_EQ(text, std::wstring(L"[\n    \"") + wchar_t(0x1F600) + L"\"\n]\n");
}

TEST(CommandArguments, ArrayBecomesVariantsInOrder)
{
    QList<QVariant> args;
    ASSERT_TRUE(ebank_ui::ParseCommandArguments(L"[\"x\", 3, 2.5, true, null, {\"k\": 1}, [1]]", args));
    ASSERT_EQ(args.size(), 7);
    EXPECT_EQ(args[0], QVariant(QStringLiteral("x")));
    EXPECT_EQ(args[1].toInt(), 3);
    EXPECT_EQ(args[1].toString(), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(args[2].toDouble(), 2.5);
    EXPECT_EQ(args[3], QVariant(true));
    // null converts to an empty text, false and 0.
    EXPECT_EQ(args[4].toString(), QString());
    EXPECT_FALSE(args[4].toBool());
    EXPECT_EQ(args[4].toInt(), 0);
    EXPECT_EQ(args[5].toMap().value(QStringLiteral("k")).toInt(), 1);
    EXPECT_EQ(args[6].toList().size(), 1);

    ASSERT_TRUE(ebank_ui::ParseCommandArguments(L"[]", args));
    EXPECT_TRUE(args.isEmpty());
}

TEST(CommandArguments, AnythingButAnArrayIsRefusedWithOneLine)
{
    for (const wchar_t *text : {L"{\"a\": 1}", L"", L"[1,", L"\"x\"", L"nonsense"}) {
        DebugLines debug;
        QList<QVariant> args{QStringLiteral("kept")};
        EXPECT_FALSE(ebank_ui::ParseCommandArguments(text, args)) << QString::fromWCharArray(text).toStdString();
        EXPECT_EQ(args, QList<QVariant>{QStringLiteral("kept")});
        ASSERT_EQ(debug.lines.size(), 1);
        EXPECT_TRUE(debug.lines[0].startsWith(QStringLiteral("QCefWebView::onProcessMessageReceived: parse json failed")));
    }
}
