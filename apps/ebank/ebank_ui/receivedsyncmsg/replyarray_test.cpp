#include "apps/ebank/ebank_ui/receivedsyncmsg/replyarray.h"

#include <QtGlobal>

#include <malloc.h>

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
    for (const wchar_t *text : {L"{\"a\": 1}", L"", L"[1,", L"\"x\"", L"nonsense", L"[1,]", L"[1] [2]", L"[1] // c",
                                L"['x']", L"[NaN]"}) {
        DebugLines debug;
        QList<QVariant> args{QStringLiteral("kept")};
        EXPECT_FALSE(ebank_ui::ParseCommandArguments(text, args)) << QString::fromWCharArray(text).toStdString();
        EXPECT_EQ(args, QList<QVariant>{QStringLiteral("kept")});
        ASSERT_EQ(debug.lines.size(), 1);
        EXPECT_TRUE(debug.lines[0].startsWith(QStringLiteral("QCefWebView::onProcessMessageReceived: parse json failed")));
    }
    // The line tells the length, never the page's text.
    DebugLines debug;
    QList<QVariant> args;
    EXPECT_FALSE(ebank_ui::ParseCommandArguments(L"[\"pin 123456\"", args));
    ASSERT_EQ(debug.lines.size(), 1);
    EXPECT_FALSE(debug.lines[0].contains(QStringLiteral("123456"))) << debug.lines[0].toStdString();
}

// The reader throws on nesting beyond its limit; a page's call must not end the client.
TEST(CommandArguments, NestingBeyondTheReadersLimitIsRefused)
{
    QList<QVariant> args;
    ASSERT_TRUE(ebank_ui::ParseCommandArguments(std::wstring(500, L'[') + std::wstring(500, L']'), args));
    EXPECT_EQ(args.size(), 1);
    for (const std::wstring &text : {std::wstring(1100, L'[') + std::wstring(1100, L']'), std::wstring(100000, L'[')}) {
        DebugLines debug;
        EXPECT_FALSE(ebank_ui::ParseCommandArguments(text, args));
        ASSERT_EQ(debug.lines.size(), 1);
    }
}

TEST(CommandArguments, NumbersNullAndRepeatedKeysAsQtGivesThem)
{
    QList<QVariant> args;
    ASSERT_TRUE(ebank_ui::ParseCommandArguments(
        L"[3, 3.0, 1e2, -5, 2.5, 1e300, 9223372036854775807, 18446744073709551615, null,"
        L" {\"a\": {\"x\": 1}, \"a\": 2}, \"\\u4e2d\"]",
        args));
    ASSERT_EQ(args.size(), 11);
    // Whole numbers within 64 bits are integers, any other number a double.
    const QVariant expected[] = {qlonglong(3), qlonglong(3), qlonglong(100), qlonglong(-5), 2.5, 1e300,
                                 qlonglong(9223372036854775807LL), 18446744073709551615.0};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(args[i].userType(), expected[i].userType()) << i;
        EXPECT_EQ(args[i], expected[i]) << i;
    }
    EXPECT_EQ(args[8].userType(), int(QMetaType::Nullptr));
    EXPECT_TRUE(args[8].isNull());
    // A repeated key: the later value.
    EXPECT_EQ(args[9].toMap(), (QVariantMap{{QStringLiteral("a"), qlonglong(2)}}));
    EXPECT_EQ(args[10], QVariant(QStringLiteral("中")));
}

// Qt 5.15's own parser kept about 144 bytes of every document that repeats a key whose
// earlier value is an object; a page can send such arguments without end.
TEST(CommandArguments, RepeatedObjectKeysLeaveNothingBehind)
{
    QList<QVariant> args;
    const std::wstring text = L"[{\"a\": {\"x\": 1}, \"a\": 2}]";
    ASSERT_TRUE(ebank_ui::ParseCommandArguments(text, args));  // warm up
    const size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 20000; ++i)
        ASSERT_TRUE(ebank_ui::ParseCommandArguments(text, args));
    const size_t after = mallinfo2().uordblks;
    EXPECT_LT(after > before ? after - before : 0, size_t(256 * 1024)) << "heap grew from " << before << " to " << after;
}
