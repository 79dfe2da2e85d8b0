/*
 * Checks the JSON helpers with tables of input and expected output, then sends one pair through
 * createJson and vectorJson to show that they fit together. The failure cases differ by method:
 * parseJson empties its output on bad input, while vectorJson leaves the caller's pairs as they
 * were. Output strings and pairs therefore start with old content, so that both behaviours can be
 * seen.
 */
#include "apps/ebank/services/pubfunc/pubfunc.h"

#include <gtest/gtest.h>

namespace {

pubFunc *pf() { return pubFunc::GetInstance(); }

using Pairs = QVector<pubFunc::AddJson>;

// Turns pairs into "key=value" strings, so one comparison covers keys, values and order.
QStringList flat(const Pairs &pairs)
{
    QStringList out;
    for (const auto &p : pairs)
        out << p.key + QLatin1Char('=') + p.value;
    return out;
}

TEST(PubFuncJson, ParseJson)
{
    // A number is not converted: {"a":5} gives an empty string, the same as a missing key.
    struct Case { const char *json; const char *key; const char *expected; } cases[] = {
        {R"({"a":"1","b":"2"})", "b", "2"},
        {R"({"a":5})", "a", ""},
        {R"({"a":"1"})", "missing", ""},
        {R"(["a"])", "a", ""},
        {"not json", "a", ""},
        {"", "a", ""},
    };
    for (const auto &c : cases) {
        QString value = QStringLiteral("stale");
        pf()->parseJson(QString::fromUtf8(c.key), QString::fromUtf8(c.json), value);
        EXPECT_EQ(value, QString::fromUtf8(c.expected)) << c.json;
    }
}

TEST(PubFuncJson, VectorJson)
{
    const Pairs start = {{QStringLiteral("old"), QStringLiteral("v")}};
    // An empty object or array parses, so the old pair goes; text that fails to parse keeps it.
    struct Case { const char *json; QStringList expected; } cases[] = {
        {R"({"b":"x","a":"y"})", {QStringLiteral("a=y"), QStringLiteral("b=x")}},
        {R"({"n":5,"s":"t"})", {QStringLiteral("n="), QStringLiteral("s=t")}},
        {R"({})", {}},
        {R"([])", {}},
        {"not json", {QStringLiteral("old=v")}},
        {"", {QStringLiteral("old=v")}},
    };
    for (const auto &c : cases) {
        Pairs pairs = start;
        pf()->vectorJson(QString::fromUtf8(c.json), pairs);
        EXPECT_EQ(flat(pairs), c.expected) << c.json;
    }
}

TEST(PubFuncJson, CreateJson)
{
    // A repeated key keeps the last value, and keys come out sorted whatever the order of the
    // pairs.
    struct Case { Pairs pairs; const char *expected; } cases[] = {
        {{{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("a"), QStringLiteral("2")}}, R"({"a":"2"})"},
        {{{QStringLiteral("b"), QStringLiteral("x")}, {QStringLiteral("a"), QStringLiteral("y")}},
         R"({"a":"y","b":"x"})"},
        {{{QStringLiteral("q"), QStringLiteral("say \"hi\"")}}, R"({"q":"say \"hi\""})"},
        {{}, "{}"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pf()->createJson(c.pairs), QString::fromUtf8(c.expected));

    // What createJson writes, vectorJson reads back.
    Pairs back;
    pf()->vectorJson(pf()->createJson({{QStringLiteral("k"), QStringLiteral("中文")}}), back);
    EXPECT_EQ(flat(back), QStringList{QStringLiteral("k=中文")});
}

}  // namespace
