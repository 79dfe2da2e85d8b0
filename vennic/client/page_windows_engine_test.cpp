// What one page can do to the rest of the client: open windows on its own, and hold the main
// thread with a script dialog.
#include "vennic/client/browser_host.h"
#include "vennic/client/client_handler.h"
#include "vennic/client/client_handler_test_pages.h"
#include "vennic/client/recording_delegate.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/wait_until.h"
#include "testsupport/web_page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWebEnginePage>

#include <gtest/gtest.h>

using namespace vennic;
using testsupport::LoopbackHttpServer;
using testsupport::runScript;
using testsupport::waitUntil;

namespace {

// Keeps each script dialog's callback, so the test answers when it chooses; alerts are
// dropped at once, as the client's windows do.
class HoldingDialogs : public vennic::testing::RecordingDelegate
{
public:
    std::vector<RefPtr<JSDialogCallback>> held;
    std::function<void()> onDialog;

    bool OnJSDialog(RefPtr<Browser>, const QString &, JSDialogType type, const QString &, const QString &,
                    RefPtr<JSDialogCallback> callback, bool &suppress) override
    {
        events << QStringLiteral("jsDialog");
        if (onDialog)
            onDialog();
        if (type == JSDIALOGTYPE_ALERT) {
            suppress = true;
            return false;
        }
        held.push_back(callback);
        return true;
    }
};

class PageWindowsEngineTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = new LoopbackHttpServer;
        ASSERT_TRUE(server->isListening());
        server->setResponse("/page.html", LoopbackHttpServer::ok("<html><body>page</body></html>", "text/html"));
    }
    static void TearDownTestSuite() { delete server; }

    void SetUp() override
    {
        handler = std::make_shared<ClientHandler>(&delegate);
        host.resize(400, 300);
        delegate.popupParent = &host;
    }
    void TearDown() override
    {
        vennic::testing::closeAllPages(handler);
    }

    RefPtr<Browser> openLoaded()
    {
        const int loadsBefore = delegate.loadEnds;
        auto browser = vennic::testing::openPage(handler, server->url("/page.html").toString());
        EXPECT_TRUE(waitUntil([&] { return delegate.loadEnds > loadsBefore; }));
        return browser;
    }

    static LoopbackHttpServer *server;
    HoldingDialogs delegate;
    RefPtr<ClientHandler> handler;
    QWidget host;
};

LoopbackHttpServer *PageWindowsEngineTest::server = nullptr;

}  // namespace

// A page opening windows in a loop, with nobody at the keyboard, gets three; the windows of
// its other window.open calls are closed at once.
TEST_F(PageWindowsEngineTest, WindowsWithoutAGestureAreFew)
{
    auto opener = openLoaded();
    runScript(opener->GetQtPage(),
              "window.opened=[];for(var i=0;i<10;i++)window.opened.push(window.open('/page.html','w'+i,'width=100'));0");
    ASSERT_TRUE(waitUntil([&] { return handler->GetBrowserList().size() >= 4; }));
    EXPECT_TRUE(waitUntil([&] {
        return runScript(opener->GetQtPage(), "window.opened.filter(function(w){return w&&!w.closed;}).length")
                   .toInt() == 3;
    }));
    waitUntil([] { return false; }, 700);  // popups without an address settle after 500 ms
    EXPECT_EQ(handler->GetBrowserList().size(), 4u);
}

// While one page's confirm waits for its user, the main thread goes on: another page's
// script answers and the client's timers fire; the page then gets its answer.
TEST_F(PageWindowsEngineTest, ADialogWaitingForItsUserHoldsOnlyItsPage)
{
    auto asking = openLoaded();
    auto other = openLoaded();
    bool otherAnswered = false;
    bool timerFired = false;
    bool answeredBeforeOthers = false;
    // Runs inside the engine's dialog request: everything here must happen while it waits.
    delegate.onDialog = [&] {
        other->GetQtPage()->runJavaScript("6*7", [&](const QVariant &value) { otherAnswered = value.toInt() == 42; });
        QTimer::singleShot(0, [&] { timerFired = true; });
        // A stand-in user who answers once the rest has run, or after a while at the latest.
        auto *user = new QTimer;
        user->setInterval(20);
        QElapsedTimer waited;
        waited.start();
        QObject::connect(user, &QTimer::timeout, [&, user, waited] {
            if (!(otherAnswered && timerFired) && waited.elapsed() < 8000)
                return;
            answeredBeforeOthers = !(otherAnswered && timerFired);
            user->deleteLater();
            for (const auto &callback : delegate.held)
                callback->Continue(true, QString());
        });
        user->start();
    };
    runScript(asking->GetQtPage(), "setTimeout(function(){window.answer=confirm('sure?');},0);0");
    ASSERT_TRUE(waitUntil([&] { return !delegate.held.empty(); }));
    ASSERT_TRUE(waitUntil([&] { return runScript(asking->GetQtPage(), "window.answer === true").toBool(); }));
    EXPECT_TRUE(otherAnswered);
    EXPECT_TRUE(timerFired);
    EXPECT_FALSE(answeredBeforeOthers);
}

// What the page hears: the client's later answer for confirm and prompt, alert going on at
// once; a dialog that goes around the page's functions (a fresh frame's own ones, where no
// script of the page has run yet) is dismissed at once rather than waited for.
TEST_F(PageWindowsEngineTest, PagesHearTheLaterAnswerAndWaitForNothingElse)
{
    auto page = openLoaded();
    delegate.onDialog = [&] {
        QTimer::singleShot(50, [&] {
            for (const auto &callback : delegate.held)
                callback->Continue(true, QStringLiteral("typed 回单"));
            delegate.held.clear();
        });
    };
    EXPECT_EQ(runScript(page->GetQtPage(), "String(alert('hello'))").toString(), QStringLiteral("undefined"));
    EXPECT_EQ(runScript(page->GetQtPage(), "confirm('sure?')").toBool(), true);
    EXPECT_EQ(runScript(page->GetQtPage(), "prompt('name & more?', 'def')").toString(), QStringLiteral("typed 回单"));
    EXPECT_EQ(delegate.events.count(QStringLiteral("jsDialog")), 3);
    // A page watching its requests learns nothing of how its dialogs are asked.
    EXPECT_EQ(runScript(page->GetQtPage(),
                        "var seen=[];var o=XMLHttpRequest.prototype.open;"
                        "XMLHttpRequest.prototype.open=function(m,u){seen.push(String(u));return o.apply(this,arguments);};"
                        "String(confirm('watched?'))+' '+seen.length")
                  .toString(),
              QStringLiteral("true 0"));

    delegate.onDialog = nullptr;
    const QVariant aside = runScript(page->GetQtPage(),
                                     "(function(){var f=document.createElement('iframe');"
                                     "document.body.appendChild(f);"
                                     "var w=f.contentWindow;"
                                     "return String(w.confirm.call(window,'aside?'));})()");
    EXPECT_EQ(aside.toString(), QStringLiteral("false"));
    EXPECT_EQ(delegate.events.count(QStringLiteral("jsDialog")), 4);
}
