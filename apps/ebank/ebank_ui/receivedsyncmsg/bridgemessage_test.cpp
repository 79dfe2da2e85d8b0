/*
 * Exercises the bridge message helpers through tables: a message name goes in and its command
 * comes out, an argument list becomes JSON text, a reply text becomes typed arguments, and a page
 * address is judged against a trust setting. Rows carry the input next to the expected result, and
 * the input is printed when a check fails. The reply forms test differs: it passes one list
 * through a series of calls, so its later checks depend on what the earlier calls left there.
 */
#include "apps/ebank/ebank_ui/receivedsyncmsg/bridgemessage.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <limits>

namespace {

// 26 letters and then 6 more give the 32 that a request id needs; it holds no "_", so the first
// "_" of a built name is where the row puts it.
const std::string kRequestId = "abcdefghijklmnopqrstuvwxyzabcdef";

}  // namespace

TEST(BridgeMessage, CommandFollowsTheRequestIdOnly)
{
    // The rows below shorten the id by exact amounts, so a changed length would move the "_" in
    // all of them; the test stops here instead of reporting misleading rows.
    ASSERT_EQ(kRequestId.size(), 32u);
    struct Case {
        std::string name;
        std::string command;
    };
    // The rows sit around index 32. In the "ab_" row, 3 characters plus the remaining 29 put a
    // second "_" at index 32, yet the one at index 2 comes first and so the whole name is
    // expected. In the last row the two-byte letter puts "_" at byte 33 but character 32, so a
    // search by bytes would return the whole name instead of "cmd".
    const Case cases[] = {
        {kRequestId + "_getVersion", "getVersion"},
        {kRequestId + "_get_version", "get_version"},  // only the first "_" splits
        {kRequestId + "_", ""},
        {"checkFileExists", "checkFileExists"},  // no request id
        {"abcde_getVersion", "abcde_getVersion"},  // "_" at index 5: the whole name
        {kRequestId + "x_getVersion", kRequestId + "x_getVersion"},  // index 33
        {kRequestId.substr(1) + "_getVersion", kRequestId.substr(1) + "_getVersion"},  // index 31
        {"ab_" + kRequestId.substr(3) + "_cmd", "ab_" + kRequestId.substr(3) + "_cmd"},  // an earlier "_" rules
        {"", ""},
        // Indices count characters: 31 letters and one two-byte letter put "_" at index 32.
        {kRequestId.substr(1) + "\xC3\xA9_cmd", "cmd"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ebank_ui::CommandOfMessageName(c.name), c.command) << c.name;
}

TEST(BridgeMessage, ArgumentListAsCompactJsonArray)
{
    // A list that was never written to must still give a complete array, not an empty text.
    vennic::ListValue args;
    EXPECT_EQ(ebank_ui::ArgumentListJson(args), L"[]");

    args.SetString(0, QStringLiteral("a\"b"));
    args.SetInt(1, -7);
    args.SetDouble(2, 2.5);
    args.SetBool(3, true);
    args.SetNull(4);
    // Writing position 6 stretches the list to seven elements, so position 5 exists without ever
    // having been set.
    args.SetString(6, QStringLiteral("中文"));  // position 5 left unset
    // The null set at position 4 and the gap at position 5 look the same in the text, so the
    // reader of the array still finds the last string at index 6.
    EXPECT_EQ(ebank_ui::ArgumentListJson(args), L"[\"a\\\"b\",-7,2.5,true,null,null,\"中文\"]");
}

TEST(BridgeMessage, ReplyElementsKeepTheirJsonTypes)
{
    struct Case {
        const wchar_t *text;
        vennic::ValueType type;
        // Holds the expected value in the row's own type; the null rows leave it invalid because
        // only their type is compared.
        QVariant value;
    };
    // The number rows mark the border between integer and double: 2147483647 is the largest value
    // of 32 signed bits, and one more must become a double. 4294967296 is 2 to the 32nd, whose low
    // 32 bits are zero, so a conversion that cut it down would show up as the integer 0;
    // 18446744073709551616 does the same for 64 bits.
    const Case cases[] = {
        {L"[3]", vennic::VTYPE_INT, 3},
        {L"[-3]", vennic::VTYPE_INT, -3},
        {L"[2147483647]", vennic::VTYPE_INT, 2147483647},
        {L"[-2147483648]", vennic::VTYPE_INT, int(std::numeric_limits<int>::min())},
        {L"[2147483648]", vennic::VTYPE_DOUBLE, 2147483648.0},
        {L"[4294967296]", vennic::VTYPE_DOUBLE, 4294967296.0},
        {L"[18446744073709551616]", vennic::VTYPE_DOUBLE, 18446744073709551616.0},
        {L"[3.5]", vennic::VTYPE_DOUBLE, 3.5},
        {L"[3.0]", vennic::VTYPE_DOUBLE, 3.0},  // a fraction makes it a double
        {L"[1e2]", vennic::VTYPE_DOUBLE, 100.0},  // so does an exponent
        {L"[true]", vennic::VTYPE_BOOL, true},
        {L"[false]", vennic::VTYPE_BOOL, false},
        {L"[\"x\\u00e9\"]", vennic::VTYPE_STRING, QStringLiteral("xé")},
        {L"[\"中文\"]", vennic::VTYPE_STRING, QStringLiteral("中文")},
        {L"[null]", vennic::VTYPE_NULL, QVariant()},
        {L"[{\"a\": 1}]", vennic::VTYPE_NULL, QVariant()},
        {L"[[1, 2]]", vennic::VTYPE_NULL, QVariant()},
    };
    for (const Case &c : cases) {
        const std::string label = QString::fromWCharArray(c.text).toStdString();
        // A fresh list for each row, so that an element left by the row before cannot pass as this
        // row's result.
        vennic::ListValue args;
        ASSERT_TRUE(ebank_ui::ReplyArguments(c.text, args)) << label;
        // Stops the test when the count is wrong, because the reads below need an element at
        // position 0.
        ASSERT_EQ(args.GetSize(), 1u) << label;
        EXPECT_EQ(args.GetType(0), c.type) << label;
        // Each type is read through its own getter, so no conversion between types can hide a
        // wrong one; null has no value to compare and falls to the default.
        switch (c.type) {
        case vennic::VTYPE_INT: EXPECT_EQ(args.GetInt(0), c.value.toInt()) << label; break;
        case vennic::VTYPE_DOUBLE: EXPECT_DOUBLE_EQ(args.GetDouble(0), c.value.toDouble()) << label; break;
        case vennic::VTYPE_BOOL: EXPECT_EQ(args.GetBool(0), c.value.toBool()) << label; break;
        case vennic::VTYPE_STRING: EXPECT_EQ(args.GetString(0), c.value.toString()) << label; break;
        default: break;
        }
    }
}

TEST(BridgeMessage, ReplyArrayForms)
{
    vennic::ListValue args;
    // The old element shows that a successful call replaces the content: the empty array that
    // follows must bring the size down to 0.
    args.SetString(0, QStringLiteral("old"));

    // The dispatcher's indented empty array: a reply without arguments.
    ASSERT_TRUE(ebank_ui::ReplyArguments(L"[\n]\n", args));
    EXPECT_EQ(args.GetSize(), 0u);

    // Line ends and indentation between elements must not count as content, and the three types
    // must keep their order.
    ASSERT_TRUE(ebank_ui::ReplyArguments(L"[\n    \"a\",\n    true,\n    2\n]\n", args));
    ASSERT_EQ(args.GetSize(), 3u);
    EXPECT_EQ(args.GetString(0), QStringLiteral("a"));
    EXPECT_TRUE(args.GetBool(1));
    EXPECT_EQ(args.GetInt(2), 2);

    // A trailing comma before the closing bracket is accepted.
    ASSERT_TRUE(ebank_ui::ReplyArguments(L"[1, \"b\",]", args));
    ASSERT_EQ(args.GetSize(), 2u);
    EXPECT_EQ(args.GetString(1), QStringLiteral("b"));

    // Not an array: refused, the list stays as it was.
    for (const wchar_t *text : {L"", L"{\"a\": 1}", L"\"x\"", L"3", L"[1", L"[1] [2]", L"[1] x"}) {
        // The last three texts begin like an array but are refused for being unclosed or for
        // having more text after the closing bracket.
        EXPECT_FALSE(ebank_ui::ReplyArguments(text, args)) << QString::fromWCharArray(text).toStdString();
        // The 2 is the size left by the array with the trailing comma above; changing that step
        // means changing this number.
        EXPECT_EQ(args.GetSize(), 2u);
    }
}

TEST(BridgeMessage, TrustedPagesByWholeOrigin)
{
    ebank_ui::PageTrust trust;
    // The first two entries are bare host names, which cover https on the default port only; the
    // third is a full origin and covers its own scheme and port.
    trust.trustedHosts = QStringList{QStringLiteral("cdn.example.test"), QStringLiteral("ebank.example.test"),
                                     QStringLiteral("http://127.0.0.1:8080")};
    // A port other than https's default makes the rows tell an exact origin match from a match of
    // the host alone.
    trust.ebankingOrigin = QStringLiteral("https://login.example.test:8443");
    struct Case {
        const char *url;
        bool trusted;
        // Rows that leave this out stand for documents that came from the network.
        bool servedFromArchive = false;  // the client answered the page's document from an archive
    };
    const Case cases[] = {
        // Documents the client served from an archive, on their scheme's default port only.
        {"http://cdn.example.test/halvor/dist/settings.html", true, true},
        {"http://cdn.example.test:80/halvor/dist/settings.html", true, true},
        {"http://cdn.example.test/halvor/dist/settings.html#/general", true, true},
        {"http://cdn.example.test:8080/halvor/dist/settings.html", false, true},
        // The network's documents, whatever address they show.
        {"http://cdn.example.test/other/page.html", false},
        {"http://cdn.example.test/halvor/dist/settings.html", false},
        // The bank's hosts over https on the default port.
        {"https://ebank.example.test/login#/x?y=1", true},
        {"https://EBANK.Example.test:443/", true},
        {"https://cdn.example.test/other/page.html", true},
        {"http://ebank.example.test/login", false},
        {"https://ebank.example.test:8443/", false},
        {"http://ebank.example.test:443/", false},
        // The e-banking origin exactly.
        {"https://login.example.test:8443/index.html", true},
        {"https://login.example.test/", false},
        {"http://login.example.test:8443/", false},
        // A full origin named in the setting, and nothing beside it.
        {"http://127.0.0.1:8080/start", true},
        {"http://127.0.0.1:8081/start", false},
        {"http://127.0.0.1/start", false},
        {"https://127.0.0.1:8080/start", false},
        // Look-alikes and other schemes.
        {"https://evil.test/?u=https://ebank.example.test/", false},
        {"https://ebank.example.test.evil.test/", false},
        {"https://evil.test/ebank.example.test", false},
        {"https://xebank.example.test/", false},
        {"https://ebank.example.test@evil.test/", false},
        {"file:///ebank.example.test/index.html", false},
        {"ftp://ebank.example.test/", false},
        {"data:text/html,ebank.example.test", false},
        {"about:blank", false},
        {"", false},
    };
    for (const Case &c : cases) {
        // Set for every row, also to false, so that an archive row does not lend its trust to the
        // rows after it.
        trust.servedFromArchive = c.servedFromArchive;
        EXPECT_EQ(ebank_ui::IsTrustedPageUrl(QString::fromLatin1(c.url), trust), c.trusted) << c.url;
    }
    // With default settings even an https page is refused: trust comes only from what the settings
    // name.
    EXPECT_FALSE(ebank_ui::IsTrustedPageUrl(QStringLiteral("https://ebank.example.test/"), ebank_ui::PageTrust()));
}
