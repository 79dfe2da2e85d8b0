// The page bridge on real pages: calls made in a page reach the engine client as typed
// process messages from the page's main frame, and replies sent through the page's frame
// resolve the calls of the document that made them.
#include "apps/ebank/bridge/page_bridge.h"
#include "apps/ebank/bridge/recording_client_delegate.h"
#include "testsupport/loopback_http_server.h"
#include "vennic/client/browser_host.h"
#include "vennic/client/client_handler.h"

#include <QRegularExpression>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace vennic;
using namespace bridge_testing;

// Pages load in a software-rendered engine: allow far more than QTest's default 5 s.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 15000)
{
    // The wait keeps the event loop running between checks, so loads, messages and console lines
    // can arrive meanwhile. It returns false when the time is up.
    return QTest::qWaitFor(done, timeoutMs);
}

// log(...) prints "T " and its arguments as JSON to the console, where the delegate records it.
const char kLogScript[] = R"html(<script>
function log() {
    console.log('T ' + Array.prototype.map.call(arguments, function (a) { return JSON.stringify(a); }).join(' '));
}
</script>)html";

// Runs real pages against a client that records what they send. The window, delegate, client and
// servers are shared by the whole suite, while each test opens its own browsers and TearDown()
// closes them and empties the records, so calls() and the line checks see one test's traffic.
class PageBridgeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The hooks are set before the first browser is created, since the script has to be there
        // when a document is.
        InstallPageBridge();
        s_host = new QWidget;
        s_host->resize(800, 600);
        s_host->show();
        s_delegate = new RecordingDelegate;
        // The reference itself lives on the heap so that TearDownTestSuite() decides when it is
        // released, rather than the end of the process.
        s_client = new RefPtr<ClientHandler>(std::make_shared<ClientHandler>(s_delegate));
        s_server = new testsupport::LoopbackHttpServer;
        s_other = new testsupport::LoopbackHttpServer;

        // A page whose script calls before the channel can be ready.
        s_server->setResponse(QStringLiteral("/early"), page("<script>hvClient.getSystemUsername().then("
                                                             "function (v) { log('early', v); });</script>"));
        s_server->setResponse(QStringLiteral("/plain"), page(""));
        // The second frame comes from the other server, whose different address makes it a frame
        // of another origin.
        s_server->setResponse(QStringLiteral("/frames"),
                              page("<iframe src='/same'></iframe><iframe src='" +
                                   s_other->url(QStringLiteral("/cross")).toString().toUtf8() + "'></iframe>"));
        s_server->setResponse(QStringLiteral("/same"), page(frameScript("same")));
        s_other->setResponse(QStringLiteral("/cross"), page(frameScript("cross")));
    }

    static void TearDownTestSuite()
    {
        // The client is reference counted and may outlive this reference, so it must let go of the
        // delegate before the delegate is deleted.
        s_client->get()->DetachDelegate();
        delete s_client;
        delete s_host;
        delete s_delegate;
        delete s_server;
        delete s_other;
    }

    void TearDown() override
    {
        for (const RefPtr<Browser> &browser : m_browsers)
            browser->GetHost()->CloseBrowser(true);
        // Closing goes on in the event loop. Messages and lines that arrive during this pause are
        // cleared with the rest instead of showing up in the next test.
        QTest::qWait(50);
        s_delegate->messages.clear();
        s_delegate->lines.clear();
    }

    static testsupport::LoopbackHttpServer::Response page(const QByteArray &body)
    {
        // The log script stands in the head, so log() exists before any script in the body runs.
        return testsupport::LoopbackHttpServer::ok("<html><head>" + QByteArray(kLogScript) + "</head><body>" + body +
                                                       "</body></html>",
                                                   "text/html");
    }

    // Calls getUUID and alertWnd from a sub-frame and logs what they answer, through the top
    // frame's log where it may (so that a frame that is gone could still be heard).
    static QByteArray frameScript(const QByteArray &which)
    {
        // In a frame of another origin, reading window.top.log throws and report stays the frame's
        // own log. The synchronous answer is logged by the frame itself in both cases.
        return "<script>var report = log; try { report = window.top.log; } catch (e) {}"
               "hvClient.getUUID().then(function (v) { report('" + which + "', v); });"
               "log('" + which + " sync', magic.alertWnd('x'));</script>";
    }

    RefPtr<Browser> open(const QString &path)
    {
        // Taken before the browser is created, so a load that ends during the creation call still
        // counts as a new one.
        const int loadsBefore = s_delegate->loads;
        WindowInfo info;
        info.parent_view = s_host;
        info.bounds = QRect(0, 0, 800, 600);
        RefPtr<Browser> browser = BrowserHost::CreateBrowserSync(info, *s_client, s_server->url(path).toString(),
                                                                 BrowserSettings(), nullptr, nullptr);
        m_browsers.push_back(browser);
        EXPECT_TRUE(waitFor([&] { return s_delegate->loads > loadsBefore; }));
        return browser;
    }

    static void run(const RefPtr<Browser> &browser, const QString &code)
    {
        browser->GetMainFrame()->ExecuteJavaScript(code, QString(), 0);
    }

    // The messages named "<requestId>_<function>" received so far.
    static std::vector<Received> calls(const QString &function)
    {
        std::vector<Received> found;
        // Both ends are anchored: 32 lower-case letters, an underscore and then exactly the
        // function name, so a longer name that merely contains it is not counted.
        const QRegularExpression pattern(QStringLiteral("^[a-z]{32}_") + function + QLatin1Char('$'));
        for (const Received &r : s_delegate->messages) {
            if (pattern.match(QString::fromStdString(r.message->GetName())).hasMatch())
                found.push_back(r);
        }
        return found;
    }
    static Received waitForCall(const QString &function, size_t count = 1)
    {
        // The count starts at one and covers the whole test: 2 waits until two calls of this
        // function are recorded and returns the second. After a timeout the result is an empty
        // Received, which has no message.
        EXPECT_TRUE(waitFor([&] { return calls(function).size() >= count; })) << qPrintable(function);
        const std::vector<Received> found = calls(function);
        return found.size() >= count ? found[count - 1] : Received();
    }
    static bool waitForLine(const QString &line)
    {
        // Compares whole lines, with strings in their JSON quotes and without the leading T:
        // log('first', 1) is awaited as "first" 1.
        return waitFor([&] { return s_delegate->lines.contains(line); });
    }

    static void reply(const Received &call, const std::function<void(ListValue &)> &fill)
    {
        // The reply carries the call's full name, request id included, because that is what the
        // page uses to find the pending call.
        RefPtr<ProcessMessage> message = ProcessMessage::Create(call.message->GetName());
        fill(*message->GetArgumentList());
        // The reply goes to the document that the main frame shows now, which need not be the one
        // that made the call. The reload and sub-frame tests depend on this.
        call.browser->GetMainFrame()->SendProcessMessage(PID_RENDERER, message);
    }

    static QWidget *s_host;
    static RecordingDelegate *s_delegate;
    static RefPtr<ClientHandler> *s_client;
    static testsupport::LoopbackHttpServer *s_server;
    static testsupport::LoopbackHttpServer *s_other;
    std::vector<RefPtr<Browser>> m_browsers;
};

QWidget *PageBridgeTest::s_host = nullptr;
RecordingDelegate *PageBridgeTest::s_delegate = nullptr;
RefPtr<ClientHandler> *PageBridgeTest::s_client = nullptr;
testsupport::LoopbackHttpServer *PageBridgeTest::s_server = nullptr;
testsupport::LoopbackHttpServer *PageBridgeTest::s_other = nullptr;

TEST_F(PageBridgeTest, ArgumentsReachTheEngineClientAsTypedValuesFromThePagesMainFrame)
{
    RefPtr<Browser> browser = open(QStringLiteral("/plain"));
    // One call for each kind of argument: string and int, double and bool, then an object that
    // cannot be sent in front of an int.
    run(browser, "hvClient.runApp('p', 5); hvClient.runApp(2.5, true); hvClient.runApp({}, -7);"
                 "hvClient.updateOptimalIp('a', 'b', 'c');");
    const Received first = waitForCall(QStringLiteral("runApp"), 1);
    const Received second = waitForCall(QStringLiteral("runApp"), 2);
    const Received third = waitForCall(QStringLiteral("runApp"), 3);
    const Received optimal = waitForCall(QStringLiteral("updateOptimalIp"));
    ASSERT_TRUE(first.message && second.message && third.message && optimal.message);

    EXPECT_EQ(first.browser->GetIdentifier(), browser->GetIdentifier());
    EXPECT_EQ(first.source, PID_RENDERER);
    // Who sent it is told by the page's own address.
    EXPECT_EQ(first.frameUrl, s_server->url(QStringLiteral("/plain")).toString());

    // 5 is a whole number and arrives as an int, while 2.5 below arrives as a double, although
    // both are plain numbers to the page.
    RefPtr<ListValue> args = first.message->GetArgumentList();
    ASSERT_EQ(args->GetSize(), 2u);
    EXPECT_EQ(args->GetType(0), VTYPE_STRING);
    EXPECT_EQ(args->GetString(0), QStringLiteral("p"));
    EXPECT_EQ(args->GetType(1), VTYPE_INT);
    EXPECT_EQ(args->GetInt(1), 5);

    args = second.message->GetArgumentList();
    ASSERT_EQ(args->GetSize(), 2u);
    EXPECT_EQ(args->GetType(0), VTYPE_DOUBLE);
    EXPECT_EQ(args->GetDouble(0), 2.5);
    EXPECT_EQ(args->GetType(1), VTYPE_BOOL);
    EXPECT_TRUE(args->GetBool(1));

    args = third.message->GetArgumentList();  // the object is not sent: null at its place
    ASSERT_EQ(args->GetSize(), 2u);
    EXPECT_EQ(args->GetType(0), VTYPE_NULL);
    // The null before it holds the place, so -7 stays at index 1 and does not move up to 0.
    EXPECT_EQ(args->GetInt(1), -7);

    EXPECT_EQ(optimal.message->GetArgumentList()->GetSize(), 3u);
    // The first 32 characters are the request id, which has to differ even between two calls of
    // the same member.
    EXPECT_NE(first.message->GetName().substr(0, 32), second.message->GetName().substr(0, 32));
}

TEST_F(PageBridgeTest, TwoCallsOfOneMemberResolveSeparatelyWhenRepliesComeInReverse)
{
    RefPtr<Browser> browser = open(QStringLiteral("/plain"));
    run(browser, "hvClient.getVersion().then(function (v) { log('first', v); });"
                 "hvClient.getVersion().then(function (v) { log('second', v); });");
    const Received first = waitForCall(QStringLiteral("getVersion"), 1);
    const Received second = waitForCall(QStringLiteral("getVersion"), 2);
    // The later call is answered first and its line awaited before the other reply goes out, so
    // replies matched by arrival order would end up at the wrong promise.
    reply(second, [](ListValue &list) { list.SetString(0, QStringLiteral("for second")); });
    ASSERT_TRUE(waitForLine(QStringLiteral("\"second\" \"for second\"")));
    reply(first, [](ListValue &list) { list.SetInt(0, 1); });
    ASSERT_TRUE(waitForLine(QStringLiteral("\"first\" 1")));
    EXPECT_EQ(s_delegate->lines, (QStringList{"\"second\" \"for second\"", "\"first\" 1"}));
}

TEST_F(PageBridgeTest, AReplyForThePreviousDocumentDoesNotReachTheNewOne)
{
    RefPtr<Browser> browser = open(QStringLiteral("/plain"));
    run(browser, "hvClient.getVersion().then(function (v) { log('old document', v); });");
    // The call is kept unanswered across the reload, so its reply can be sent once its document is
    // gone.
    const Received old = waitForCall(QStringLiteral("getVersion"), 1);

    const int loadsBefore = s_delegate->loads;
    browser->Reload();
    ASSERT_TRUE(waitFor([&] { return s_delegate->loads > loadsBefore; }));
    run(browser, "hvClient.getVersion().then(function (v) { log('new document', v); });");
    // Asks for the second call, because the one from before the reload is still in the record.
    const Received current = waitForCall(QStringLiteral("getVersion"), 2);

    // The stale reply goes first. Once the fresh one has been logged, the stale one has had its
    // chance to show up as well.
    reply(old, [](ListValue &list) { list.SetString(0, QStringLiteral("stale")); });
    reply(current, [](ListValue &list) { list.SetString(0, QStringLiteral("fresh")); });
    ASSERT_TRUE(waitForLine(QStringLiteral("\"new document\" \"fresh\"")));
    EXPECT_EQ(s_delegate->lines, QStringList{"\"new document\" \"fresh\""});
}

TEST_F(PageBridgeTest, SynchronousMembersAnswerTrueAndTheLastFunctionArgumentRunsOnceWithTheReplyValues)
{
    RefPtr<Browser> browser = open(QStringLiteral("/plain"));
    run(browser, "log('alertWnd', magic.alertWnd('hi'));"
                 "log('setMessageCallback', hvClient.setMessageCallback("
                 "function () { log('show'); }, function () { log('refresh', Array.from(arguments)); }));");
    ASSERT_TRUE(waitForLine(QStringLiteral("\"alertWnd\" true")));
    ASSERT_TRUE(waitForLine(QStringLiteral("\"setMessageCallback\" true")));
    EXPECT_EQ(waitForCall(QStringLiteral("alertWnd")).message->GetArgumentList()->GetString(0), QStringLiteral("hi"));

    const Received call = waitForCall(QStringLiteral("setMessageCallback"));
    // One value of each scalar type, in an order that the logged array must repeat.
    reply(call, [](ListValue &list) {
        list.SetString(0, QStringLiteral("s"));
        list.SetInt(1, 1);
        list.SetBool(2, true);
        list.SetDouble(3, 2.5);
        list.SetNull(4);
    });
    // A second reply under the same name, with no values. If the callback were still registered,
    // it would log a second refresh line with an empty array.
    reply(call, [](ListValue &) {});
    ASSERT_TRUE(waitForLine(QStringLiteral("\"refresh\" [\"s\",1,true,2.5,null]")));
    // Absence cannot be awaited, so a line logged after both replies marks the point at which the
    // counts below are taken.
    run(browser, "log('done');");
    ASSERT_TRUE(waitForLine(QStringLiteral("\"done\"")));
    EXPECT_EQ(s_delegate->lines.filter(QStringLiteral("refresh")).size(), 1);
    // The first function argument is neither the callback nor run at all; only the last one is
    // kept.
    EXPECT_TRUE(s_delegate->lines.filter(QStringLiteral("show")).isEmpty());
}

TEST_F(PageBridgeTest, ACallFromThePagesFirstScriptIsDelivered)
{
    // The page side queues what is sent before its channel is ready (page_transport_test
    // holds the channel back); here the page calls from its first own script.
    open(QStringLiteral("/early"));
    const Received call = waitForCall(QStringLiteral("getSystemUsername"));
    ASSERT_TRUE(call.message);
    reply(call, [](ListValue &list) { list.SetString(0, QStringLiteral("me")); });
    EXPECT_TRUE(waitForLine(QStringLiteral("\"early\" \"me\"")));
}

TEST_F(PageBridgeTest, ASubFrameOfTheTopFramesOriginCallsThroughItAndOneOfAnotherOriginCannot)
{
    open(QStringLiteral("/frames"));
    // Both frames get true from alertWnd, even the one whose call goes nowhere, because a
    // synchronous member does not wait for the browser side.
    ASSERT_TRUE(waitForLine(QStringLiteral("\"same sync\" true")));
    ASSERT_TRUE(waitForLine(QStringLiteral("\"cross sync\" true")));
    const Received call = waitForCall(QStringLiteral("getUUID"));
    // Sent for the page: the top frame's address.
    EXPECT_EQ(call.frameUrl, s_server->url(QStringLiteral("/frames")).toString());
    reply(call, [](ListValue &list) { list.SetString(0, QStringLiteral("uuid")); });
    EXPECT_TRUE(waitForLine(QStringLiteral("\"same\" \"uuid\"")));

    // Gives a call from the frame of the other origin time to arrive, if it were sent. Exactly one
    // call of each member, the same-origin frame's, is expected after that.
    QTest::qWait(300);
    EXPECT_EQ(calls(QStringLiteral("getUUID")).size(), 1u);
    EXPECT_EQ(calls(QStringLiteral("alertWnd")).size(), 1u);
}

TEST_F(PageBridgeTest, ASubFrameGoingAwayDropsOnlyItsOwnPendingCalls)
{
    RefPtr<Browser> browser = open(QStringLiteral("/frames"));
    ASSERT_TRUE(waitForLine(QStringLiteral("\"same sync\" true")));
    const Received frameCall = waitForCall(QStringLiteral("getUUID"));
    // The top frame's call is pending when the frames are removed, so this shows that their
    // removal leaves other calls in place.
    run(browser, "hvClient.getVersion().then(function (v) { log('top', v); });"
                 "document.querySelectorAll('iframe').forEach(function (f) { f.remove(); });"
                 "log('removed');");
    const Received topCall = waitForCall(QStringLiteral("getVersion"));
    ASSERT_TRUE(waitForLine(QStringLiteral("\"removed\"")));

    // The reply to the removed frame is sent before the top frame's, so it would have been logged
    // by the time the top line appears. That frame reported through the top frame's log, which
    // still exists.
    reply(frameCall, [](ListValue &list) { list.SetString(0, QStringLiteral("too late")); });
    reply(topCall, [](ListValue &list) { list.SetInt(0, 2); });
    ASSERT_TRUE(waitForLine(QStringLiteral("\"top\" 2")));
    EXPECT_TRUE(s_delegate->lines.filter(QStringLiteral("too late")).isEmpty());
}

}  // namespace
