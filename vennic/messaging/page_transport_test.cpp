// The page side of the channel run in a plain script engine, with Qt's channel protocol
// played by the test: queueing until the channel is ready, replies to every receiver, and
// the way sub-frames reach (or cannot reach) the top frame's channel.
#include "vennic/messaging/page_channel.h"
#include "vennic/messaging/page_transport.h"

#include <QJSEngine>
#include <QJSValue>

#include <gtest/gtest.h>

namespace vennic {
namespace {

// The browser side of Qt's channel protocol, as far as the page side uses it: the channel
// object offers the method post and the signal reply (index 6); every call is a post.
const char kHarness[] = R"js(
var window = this;
window.top = window;
var toBrowser = [];
var qt = { webChannelTransport: { send: function (text) { toBrowser.push(JSON.parse(text)); }, onmessage: null } };
function fromBrowser(message) { qt.webChannelTransport.onmessage({ data: JSON.stringify(message) }); }
function answerInit(objectName) {
    var init = toBrowser.filter(function (m) { return m.type === 3; })[0];
    var objects = {};
    objects[objectName] = { methods: [['post', 5]], properties: [], signals: [['reply', 6]], enums: {} };
    fromBrowser({ type: 10, id: init.id, data: objects });
}
function posts() {
    return JSON.stringify(toBrowser.filter(function (m) { return m.type === 6; })
                          .map(function (m) { return m.args; }));
}
function reply(objectName, fullName, values) {
    fromBrowser({ type: 1, object: objectName, signal: 6, args: [fullName, values] });
}
)js";

// The page script under test keeps its transport where the test can reach it.
const char kPageScript[] = "this.pageTransport = pageTransport;";

class PageTransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.installExtensions(QJSEngine::ConsoleExtension);
        run(QString::fromLatin1(kHarness));
        script = PageTransportScript(QString::fromLatin1(kPageScript));
    }

    QJSValue run(const QString &code)
    {
        QJSValue value = engine.evaluate(code);
        EXPECT_FALSE(value.isError()) << qPrintable(value.toString());
        return value;
    }
    QString text(const QString &code) { return run(code).toString(); }
    QString object() const { return PageChannel::ObjectName(); }

    QJSEngine engine;
    QString script;
};

TEST_F(PageTransportTest, MessagesSentBeforeTheChannelIsReadyGoOutInOrderOnceItIs)
{
    run(script);
    run("pageTransport.send('a_one', [['s', 'x']]); pageTransport.send('a_two', []);");
    EXPECT_EQ(text("posts()"), "[]");
    run("answerInit('" + object() + "')");
    EXPECT_EQ(text("posts()"), R"([["a_one",[["s","x"]]],["a_two",[]]])");
    run("pageTransport.send('a_three', [null, ['b', true]])");
    EXPECT_EQ(text("posts()"), R"([["a_one",[["s","x"]]],["a_two",[]],["a_three",[null,["b",true]]]])");
}

TEST_F(PageTransportTest, RepliesReachEveryReceiverUntilItIsRemoved)
{
    run(script);
    run("answerInit('" + object() + "'); var got = [];"
        "var removeFirst = pageTransport.addReceiver(function (n, v) { got.push('1:' + n + ':' + JSON.stringify(v)); });"
        "pageTransport.addReceiver(function (n, v) { got.push('2:' + n); });"
        "reply('" + object() + "', 'r_one', [1, 'a']); removeFirst(); reply('" + object() + "', 'r_two', []);");
    EXPECT_EQ(text("JSON.stringify(got)"), R"(["1:r_one:[1,\"a\"]","2:r_one","2:r_two"])");
}

TEST_F(PageTransportTest, ASubFrameUsesTheTopFramesChannelWhileItsDocumentLivesAndAnotherOriginGetsNone)
{
    run(script);
    run("answerInit('" + object() + "'); var topWindow = window;"
        "var hidden = [];"
        "window = { top: topWindow, addEventListener: function (type, fn) { if (type === 'pagehide') hidden.push(fn); } };"
        "var frame = window;");
    run(script);
    run("var got = []; frame.pageTransport.addReceiver(function (n) { got.push(n); });"
        "frame.pageTransport.send('f_call', [['i', 1]]);"
        "reply('" + object() + "', 'f_call', [2]);"
        "hidden.forEach(function (fn) { fn(); });"
        "reply('" + object() + "', 'after', []);");
    EXPECT_EQ(text("posts()"), R"([["f_call",[["i",1]]]])");
    EXPECT_EQ(text("JSON.stringify(got)"), R"(["f_call"])");

    // Reading the top frame of another origin throws.
    run("var crossTop = {}; Object.defineProperty(crossTop, Symbol.for('vennic.pageTransport'),"
        " { get: function () { throw new Error('blocked'); } });"
        "window = { top: crossTop, addEventListener: function () {} }; var crossFrame = window;");
    run(script);
    EXPECT_TRUE(run("crossFrame.pageTransport === null").toBool());
}

}  // namespace
}  // namespace vennic
