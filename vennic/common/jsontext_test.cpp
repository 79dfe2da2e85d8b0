/*
 * Checks ParseJsonText from three sides: which texts it accepts and what Qt then holds, that
 * excessive nesting comes back as an error, and that repeated keys do not make the heap grow.
 */
#include "vennic/common/jsontext.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <malloc.h>

TEST(JsonText, ReadsAsQtDoesWithTheLaterOfRepeatedKeys)
{
    // The big number is 2^53 + 1, which a double cannot hold, so 2^53 is expected. The bare 1
    // fails because strict reading wants an array or object at the root.
    struct Case {
        const char *text;
        bool parses;
        const char *compact;  // Qt's compact form of what was read
    } cases[] = {
        {R"({"a":{"x":1},"a":{"y":"二"}})", true, R"({"a":{"y":"二"}})"},
        {R"([1,2.5,"t",true,null,{"k":[]}])", true, R"([1,2.5,"t",true,null,{"k":[]}])"},
        {R"({"big":9007199254740993})", true, R"({"big":9007199254740992})"},
        {R"({"a":1,})", false, ""},
        {"", false, ""},
        {"not json", false, ""},
        {R"({"a":1} x)", false, ""},
        {"1", false, ""},
    };
    for (const Case &c : cases) {
        QJsonParseError error{};
        const QJsonDocument doc = ParseJsonText(QByteArray(c.text), &error);
        EXPECT_EQ(error.error == QJsonParseError::NoError, c.parses) << c.text;
        if (c.parses)
            EXPECT_EQ(doc.toJson(QJsonDocument::Compact), QByteArray(c.compact)) << c.text;
        else
            EXPECT_TRUE(doc.isNull()) << c.text;
    }
}

// The reader throws on nesting beyond its limit; a server's answer or a damaged file must not
// end the client.
TEST(JsonText, NestingBeyondTheReadersLimitIsNoJson)
{
    QJsonParseError error{};
    // The brackets balance, so depth alone makes this fail: 1100 is past jsoncpp's default limit
    // of 1000.
    EXPECT_TRUE(ParseJsonText(QByteArray(1100, '[') + QByteArray(1100, ']'), &error).isNull());
    EXPECT_NE(error.error, QJsonParseError::NoError);
    EXPECT_TRUE(ParseJsonText("{\"a\": " + QByteArray(100000, '[')).isNull());
}

TEST(JsonText, RepeatedObjectKeysLeaveNothingBehind)
{
    const QByteArray text = R"({"a":{"x":{"y":1}},"a":{"x":2},"a":[1,{"z":3}],"a":0})";
    for (int i = 0; i < 2000; ++i)
        ParseJsonText(text);  // warm up the allocator
    // Bytes malloc has in use, taken after the warm-up so that one-time allocations do not count
    // as growth.
    const size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 20000; ++i)
        ParseJsonText(text);
    const size_t after = mallinfo2().uordblks;
    // 256 KiB over 20000 rounds allows about 13 bytes a round, so losing even a small object each
    // time would fail the test.
    EXPECT_LT(after, before + 256 * 1024) << "grew by " << (after - before) << " bytes";
}
