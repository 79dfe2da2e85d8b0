// The generated page script run in a plain script engine, with a recording transport in
// place of the page's channel: the member table's shape, argument typing, name parsing and
// reply conversion.
#include "apps/ebank/bridge/page_members.h"
#include "apps/ebank/bridge/page_script.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QJSValue>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The test side of the transport: `sent` holds [fullName, typedArgs] per message;
// deliver(fullName, values) plays a message from the browser side.
const char kHarness[] = R"js(
var sent = [];
var receivers = [];
var fakeTransport = {
    send: function (fullName, typedArgs) { sent.push([fullName, typedArgs]); },
    addReceiver: function (receive) { receivers.push(receive); return function () {}; }
};
function deliver(fullName, values) {
    receivers.forEach(function (receive) { receive(fullName, values); });
}
function lastName() { return sent[sent.length - 1][0]; }
function lastArgs() { return JSON.stringify(sent[sent.length - 1][1]); }
)js";

// Runs the generated script in a script engine without a browser. Each test gets a new fixture and
// so a new engine, with the harness loaded first because the script takes its transport as an
// argument. Tests call members, read what the harness recorded in sent, and play replies with
// deliver().
class PageScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        run(QString::fromLatin1(kHarness));
        // The script runs as the body of a function; the test reads a few of its inner
        // functions through the value that function returns.
        run(QStringLiteral("var inner = (function (pageTransport) {\n") + QString::fromUtf8(PageScriptSource()) +
            QStringLiteral("\nreturn { nativeCall: nativeCall, splitName: splitName, typeArgument: typeArgument,"
                           " copyJsonMembers: copyJsonMembers };\n}).call(this, fakeTransport);"));
    }

    // Code is evaluated in the global scope, so a var from one call is there for the next. A
    // script error fails the test with the start of the code but does not stop it.
    QJSValue run(const QString &code)
    {
        QJSValue value = engine.evaluate(code);
        EXPECT_FALSE(value.isError()) << qPrintable(code.left(200)) << ": " << qPrintable(value.toString());
        return value;
    }
    QString text(const QString &code) { return run(code).toString(); }

    // Lets promise reactions run.
    void settle()
    {
        // Several rounds, because one promise reaction can queue another.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    QJSEngine engine;
};

int parameterCount(const PageMember &member)
{
    // Empty text is handled apart, since splitting it would give one empty part and count as one
    // parameter.
    const QString parameters = QString::fromLatin1(member.parameters).trimmed();
    return parameters.isEmpty() ? 0 : parameters.split(QLatin1Char(',')).size();
}

TEST_F(PageScriptTest, TheTableHoldsEveryDefinitionAndTheLaterOfTwoDefinitionsIsInForce)
{
    int hvClientRows = 0;
    int magicRows = 0;
    // The loop runs over the table itself and not over a copy, so these pointers stay valid after
    // it.
    QMap<QString, const PageMember *> inForce;  // "object.name" -> last row
    QStringList twice;
    QStringList synchronous;
    for (const PageMember &member : PageMembers()) {
        (member.object == PageObject::HvClient ? hvClientRows : magicRows)++;
        const QString key = QLatin1String(PageObjectName(member.object)) + QLatin1Char('.') + member.name;
        // Tested before the row is stored, so a name enters the list at its second definition, and
        // that row then replaces the first.
        if (inForce.contains(key))
            twice << key;
        inForce[key] = &member;
        if (member.kind == MemberKind::Synchronous)
            synchronous << key;
    }
    // Four hvClient names are defined twice, so 166 rows leave 162 members on the object. magic
    // has no repeats and keeps all 6.
    EXPECT_EQ(hvClientRows, 166);
    EXPECT_EQ(magicRows, 6);
    // In the order of their second definitions.
    EXPECT_EQ(twice.join(' '), "hvClient.updateOptimalIp hvClient.addNewPage hvClient.getProcessIdByName "
                               "hvClient.getCustomerServiceDomain");
    EXPECT_EQ(synchronous.join(' '), "hvClient.dragWindow hvClient.setMasterNoMode hvClient.setMessageCallback "
                                     "magic.changeDownloadState magic.openFileDir magic.openDownloadFile "
                                     "magic.deleteDownloadFile magic.alertWnd");

    // The objects have one function per name, taking the parameters of the row in force.
    EXPECT_EQ(run("Object.keys(hvClient).length").toInt(), 162);
    EXPECT_EQ(run("Object.keys(magic).length").toInt(), 6);
    for (auto it = inForce.cbegin(); it != inForce.cend(); ++it) {
        EXPECT_EQ(text("typeof " + it.key()), "function") << qPrintable(it.key());
        // A function's length in script is the number of its declared parameters, so this ties the
        // generated signature to the row in force.
        EXPECT_EQ(run(it.key() + ".length").toInt(), parameterCount(*it.value())) << qPrintable(it.key());
    }
    EXPECT_EQ(run("hvClient.updateOptimalIp.length").toInt(), 3);
    // Pages add their own members (the client calls hvClient.installAllPluginsFinished).
    EXPECT_TRUE(run("hvClient.installAllPluginsFinished = function () { return 7; };"
                    "hvClient.installAllPluginsFinished() === 7")
                    .toBool());
}

TEST_F(PageScriptTest, RunningTheScriptAgainKeepsTheObjectsAndWhatThePageAddedToThem)
{
    // The second run is a new function call that shares just the global object with the first, so
    // what survives must have been found there.
    run("var before = hvClient; hvClient.pageMember = 1;"
        "(function (pageTransport) {\n" + QString::fromUtf8(PageScriptSource()) + "\n}).call(this, fakeTransport);");
    EXPECT_TRUE(run("hvClient === before && hvClient.pageMember === 1").toBool());
    // The 162 members of the table and the one that the page added.
    EXPECT_EQ(run("Object.keys(hvClient).length").toInt(), 163);
    EXPECT_EQ(run("Object.keys(magic).length").toInt(), 6);
}

TEST_F(PageScriptTest, EveryMemberSendsItsNameAndAnswersAsItsKindSays)
{
    QSet<QString> seen;
    const auto rows = PageMembers();
    // Walks the rows backwards, so the first row met for a name is the last one defined, which is
    // the one in force.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        const PageMember &member = *row;
        const QString key = QLatin1String(PageObjectName(member.object)) + QLatin1Char('.') + member.name;
        if (seen.contains(key))
            continue;  // an earlier definition that the later one replaced
        seen.insert(key);
        // settled starts as 'pending' to tell a promise that never resolved from one that resolved
        // with undefined. Members are called without arguments, as only the name and the way of
        // answering matter here.
        run("var result = " + key + "(); var settled = 'pending';"
            "if (result instanceof Promise) result.then(function (v) { settled = v; });");
        const QString name = text("lastName()");
        EXPECT_TRUE(QRegExp(QStringLiteral("[a-z]{32}_") + member.name).exactMatch(name)) << qPrintable(name);
        // Two values are sent although a Value member passes on one: the promise must resolve with
        // 'first' and drop the 2.
        run("deliver(lastName(), ['first', 2])");
        settle();
        switch (member.kind) {
        case MemberKind::Synchronous:
            EXPECT_TRUE(run("result === true").toBool()) << qPrintable(key);
            break;
        case MemberKind::Value:
            EXPECT_EQ(text("settled"), "first") << qPrintable(key);
            break;
        case MemberKind::NoValue:
            EXPECT_TRUE(run("settled === undefined").toBool()) << qPrintable(key);
            break;
        }
    }
    // 162 names on hvClient and 6 on magic, each tried once.
    EXPECT_EQ(seen.size(), 168);
}

TEST_F(PageScriptTest, ArgumentsAreTypedAtTheirOwnPositions)
{
    const struct {
        const char *call;
        const char *sent;
    } cases[] = {
        {"hvClient.runApp('p')", R"([["s","p"]])"},
        {"hvClient.runApp('p', 5)", R"([["s","p"],["i",5]])"},
        {"hvClient.runApp('p', 2.5)", R"([["s","p"],["d",2.5]])"},
        {"hvClient.runApp('p', true)", R"([["s","p"],["b",true]])"},
        {"hvClient.runApp('p', {a: 1})", R"([["s","p"]])"},
        {"hvClient.runApp('p', [1])", R"([["s","p"]])"},
        {"hvClient.runApp('p', null)", R"([["s","p"]])"},
        {"hvClient.runApp({}, 'q')", R"([null,["s","q"]])"},
        {"hvClient.runApp(-2147483648, 2147483648)", R"([["i",-2147483648],["d",2147483648]])"},
        {"hvClient.runApp(-0, 1e300)", R"([["d",0],["d",1e+300]])"},
        {"hvClient.runApp(NaN, -Infinity)", R"([["d","NaN"],["d","-Infinity"]])"},
        {"hvClient.updateOptimalIp('a', 'b', 'c')", R"([["s","a"],["s","b"],["s","c"]])"},
        {"hvClient.getVersion()", "[]"},
    };
    // The tags are s for strings, i for ints, d for doubles and b for booleans. An unsendable
    // argument at the end is left out, but one before a sendable argument becomes null to keep
    // positions. -2147483648 is the smallest 32-bit int, while 2147483648 is one above the largest
    // and goes as a double. So does -0, which JSON prints as 0; NaN and infinities travel as text
    // because JSON has no number for them.
    for (const auto &c : cases) {
        run(QString::fromLatin1(c.call));
        EXPECT_EQ(text("lastArgs()"), QString::fromLatin1(c.sent)) << c.call;
    }
}

TEST_F(PageScriptTest, OfSeveralFunctionArgumentsTheLastIsTheCallbackAndRunsOnce)
{
    run("var calls = []; var returned = hvClient.setMessageCallback("
        "function () { calls.push('show'); }, function () { calls.push(Array.from(arguments)); });");
    EXPECT_TRUE(run("returned === true").toBool());
    // Neither function is sent, and nothing sendable follows them, so no null is left in their
    // place.
    EXPECT_EQ(text("lastArgs()"), "[]");
    // A reply's values reach the callback in order; lists and dictionaries as null.
    run("deliver(lastName(), ['s', 1, true, 2.5, null, [1], {a: 1}])");
    // The first reply used up the pending call, so this one under the same name must add nothing
    // to calls.
    run("deliver(lastName(), ['again'])");
    EXPECT_EQ(text("JSON.stringify(calls)"), R"([["s",1,true,2.5,null,null,null]])");

    // Counting the arguments shows that an empty reply runs the callback with none, rather than
    // with one undefined value. The null in front does not keep the function from being found.
    run("calls = []; hvClient.setMessageCallback(null, function () { calls.push(arguments.length); });"
        "deliver(lastName(), [])");
    EXPECT_EQ(text("JSON.stringify(calls)"), "[0]");
}

TEST_F(PageScriptTest, ARepliesNameIsSplitAtAFirstUnderscoreAtIndex32)
{
    const struct {
        const char *name;
        const char *requestId;
        const char *functionName;
    } cases[] = {
        {"abcdefghijklmnopqrstuvwxyzabcdef_getVersion", "abcdefghijklmnopqrstuvwxyzabcdef", "getVersion"},
        {"abcdefghijklmnopqrstuvwxyzabcdef_a_b", "abcdefghijklmnopqrstuvwxyzabcdef", "a_b"},
        {"getVersion", "", "getVersion"},
        {"abcdefghijklmnopqrstuvwxyzabcde_getVersion", "", "abcdefghijklmnopqrstuvwxyzabcde_getVersion"},
        {"abcdefghijklmnopqrstuvwxyzabcdefg_getVersion", "", "abcdefghijklmnopqrstuvwxyzabcdefg_getVersion"},
        {"abcde_fghijklmnopqrstuvwxyzabcdef_getVersion", "", "abcde_fghijklmnopqrstuvwxyzabcdef_getVersion"},
    };
    // The id is taken only when the first underscore has exactly 32 characters before it. With 31
    // or 33 letters, or an earlier underscore as in abcde_f, the id is empty and the whole text is
    // the function name. Later underscores belong to the name, as in a_b.
    for (const auto &c : cases) {
        run(QStringLiteral("var parts = inner.splitName('%1')").arg(QLatin1String(c.name)));
        EXPECT_EQ(text("parts.requestId"), QLatin1String(c.requestId)) << c.name;
        EXPECT_EQ(text("parts.functionName"), QLatin1String(c.functionName)) << c.name;
    }

    // Only the exact name resolves the pending call, and only once.
    run("var got = []; hvClient.getVersion().then(function (v) { got.push(v); });"
        "var id = lastName().slice(0, 32);"
        "deliver(id.slice(1) + '_getVersion', [31]);"
        "deliver(id + 'a_getVersion', [33]);"
        "deliver('getVersion', [0]);"
        "deliver(id + '_getversion', [-1]);"
        "deliver(id + '_getVersion', [32]);"
        "deliver(id + '_getVersion', [64]);");
    // The then callback has not run yet. Of the values delivered, 31 came under an id one letter
    // short, 33 under one a letter too long, 0 without an id and -1 with a wrong letter case; 32
    // had the exact name and 64 came after the call was answered.
    settle();
    EXPECT_EQ(text("JSON.stringify(got)"), "[32]");
}

TEST_F(PageScriptTest, RequestIdsAre32LettersAndDifferBetweenPendingCalls)
{
    // Ids are used as keys, so a repeated one would overwrite its entry and leave fewer than 200.
    // No call is answered, so all of them are pending together.
    run("var ids = {}; for (var i = 0; i < 200; ++i) { hvClient.getVersion(); ids[lastName().slice(0, 32)] = 1; }");
    EXPECT_EQ(run("Object.keys(ids).length").toInt(), 200);
    EXPECT_TRUE(run("Object.keys(ids).every(function (id) { return /^[a-z]{32}$/.test(id); })").toBool());
}

TEST_F(PageScriptTest, NativeHostRepliesBecomeReadOnlyObjectsWithoutBooleansAndNulls)
{
    // Calls the inner function directly, with one JSON text as the reply. Booleans and nulls
    // vanish from objects, at the top (b, z) and nested (o.f). In the array each element keeps its
    // place, but null and 7, which are not objects, become empty objects.
    run("var got = 'none';"
        "inner.nativeCall('sendToNativeHost', [function () { got = arguments.length ? arguments[0] : 'no argument'; }]);"
        "deliver(lastName(), ['{\"s\":\"t\",\"n\":2.5,\"i\":-3,\"b\":true,\"z\":null,"
        "\"o\":{\"x\":\"y\",\"f\":false},\"a\":[{\"k\":1},null,7]}']);");
    EXPECT_EQ(text("JSON.stringify(got)"), R"({"a":[{"k":1},{},{}],"i":-3,"n":2.5,"o":{"x":"y"},"s":"t"})");
    EXPECT_TRUE(run("'use strict'; var d = Object.getOwnPropertyDescriptor(got, 's');"
                    "!d.writable && d.enumerable && !Object.getOwnPropertyDescriptor(got.o, 'x').writable")
                    .toBool());

    // One text that does not parse, or parses to something other than an object, gives an empty
    // object. No value, a value that is not text, or more than one value runs the callback without
    // an argument.
    const struct {
        const char *values;
        const char *got;
    } cases[] = {
        {"['not json']", "{}"},
        {"['[1,2]']", "{}"},
        {"[]", "\"no argument\""},
        {"[5]", "\"no argument\""},
        {"['{}', 'two']", "\"no argument\""},
    };
    for (const auto &c : cases) {
        // got is reset each time, so a callback that did not run would show as 'none' and not as
        // the result of the case before.
        run(QStringLiteral("got = 'none'; inner.nativeCall('sendToNativeHost', [function () {"
                           " got = arguments.length ? arguments[0] : 'no argument'; }]);"
                           "deliver(lastName(), %1);")
                .arg(QLatin1String(c.values)));
        EXPECT_EQ(text("JSON.stringify(got)"), QLatin1String(c.got)) << c.values;
    }
}

TEST_F(PageScriptTest, NativeMessagesReachTheMainFramesHandlerAsParsedData)
{
    // The handler is reached by function name, with or without a request id in front, and gets the
    // parsed value. A message without values calls it with no arguments. The last text does not
    // parse, so the handler is not called and three entries remain.
    run("var messages = []; this.chrome = { runtime: { onNativeMessage: function () {"
        " messages.push(Array.from(arguments)); } } };"
        "deliver('onNativeMessage', ['{\"a\":1}']);"
        "deliver('abcdefghijklmnopqrstuvwxyzabcdef_onNativeMessage', ['[2]']);"
        "deliver('onNativeMessage', []);"
        "deliver('onNativeMessage', ['messages.push(\"ran\")']);");
    // The text is data: what does not parse is not run.
    EXPECT_EQ(text("JSON.stringify(messages)"), R"([[{"a":1}],[[2]],[]])");
}

}  // namespace
