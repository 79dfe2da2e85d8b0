// What one page can do to the rest of the client: open windows on its own, hold the main
// thread with a script dialog, reach another page's dialogs, leave its dialogs behind when it
// goes, and crowd out its page's dialogs from a frame.
#include "vennic/client/browser_host.h"
#include "vennic/client/client_handler.h"
#include "vennic/client/client_handler_test_pages.h"
#include "vennic/client/recording_delegate.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/wait_until.h"
#include "testsupport/web_page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <gtest/gtest.h>

using namespace vennic;
using testsupport::LoopbackHttpServer;
using testsupport::runScript;
using testsupport::waitUntil;

namespace {

// Keeps each script dialog's callback, alerts' included, so the test answers when it chooses,
// as a user of the client's windows does; records which page asked and what.
class HoldingDialogs : public vennic::testing::RecordingDelegate
{
public:
    std::vector<RefPtr<JSDialogCallback>> held;
    std::vector<RefPtr<Browser>> askers;
    QStringList messages;
    QStringList cancelled;  // the messages of dialogs the engine cancelled while they were up
    std::function<void()> onDialog;

    bool OnJSDialog(RefPtr<Browser> browser, const QString &, JSDialogType, const QString &message, const QString &,
                    RefPtr<JSDialogCallback> callback, bool &suppress) override
    {
        events << QStringLiteral("jsDialog");
        askers.push_back(browser);
        messages << message;
        callback->OnCancel([this, message] { cancelled << message; });
        held.push_back(callback);
        if (onDialog)
            onDialog();
        suppress = false;
        return true;
    }
    // Answers the dialogs held so far.
    void answerAll(bool success, const QString &input = QString())
    {
        const auto answering = std::exchange(held, {});
        for (const auto &callback : answering)
            callback->Continue(success, input);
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
        // Asks 20 prompts at once (?n=count) without waiting for any of them, each as a
        // document of its own with ?marks; in a frame, tells its page how many have been answered.
        server->setResponse("/flood.html",
                            LoopbackHttpServer::ok("<html><body><script>var answered=0;"
                                                   "var n=Number(location.search.split('n=')[1])||20;"
                                                   "var marks=location.search.indexOf('marks')>=0;"
                                                   "for(var i=0;i<n;i++){var r=new XMLHttpRequest();"
                                                   "r.open('GET','hvdialog:prompt?message=flood'+i+'&default='+"
                                                   "(marks?'&document=m'+i:''));"
                                                   "r.onloadend=function(){answered++;"
                                                   "if(parent!==window)parent.postMessage(answered,'*');};"
                                                   "r.send();}</script></body></html>",
                                                   "text/html"));
        // Opens up to three windows of its own, down to the third generation, and says how
        // many it got.
        server->setResponse("/spawn.html",
                            LoopbackHttpServer::ok("<html><body><script>"
                                                   "var depth=Number(location.search.slice(1))||0;window.opened=[];"
                                                   "if(depth<3)for(var i=0;i<3;i++)"
                                                   "window.opened.push(window.open('/spawn.html?'+(depth+1)));"
                                                   "window.tried=true;</script></body></html>",
                                                   "text/html"));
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

    // Whether the server has been asked for path.
    static bool requested(const QString &path)
    {
        for (const LoopbackHttpServer::Request &request : server->requests()) {
            if (request.target == path.toUtf8())
                return true;
        }
        return false;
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

// Popups of popups: the windows a page opens without its user, and those they open in turn,
// share one budget, so the whole tree gets three, not 3 + 9 + 27.
TEST_F(PageWindowsEngineTest, PopupsOfPopupsShareTheirOpenersWindows)
{
    auto opener = openLoaded();
    runScript(opener->GetQtPage(), "for(var i=0;i<3;i++)window.open('/spawn.html?1');0");
    ASSERT_TRUE(waitUntil([&] { return handler->GetBrowserList().size() >= 4; }));
    // Each popup has tried its own window.open calls once it has run its script; those it was
    // refused end up closed.
    std::vector<RefPtr<Browser>> popups;
    for (const auto &browser : handler->GetBrowserList()) {
        if (browser != opener)
            popups.push_back(browser);
    }
    ASSERT_EQ(popups.size(), 3u);
    for (const auto &popup : popups) {
        ASSERT_TRUE(waitUntil([&] { return runScript(popup->GetQtPage(), "window.tried === true").toBool(); }));
        EXPECT_TRUE(waitUntil([&] {
            return runScript(popup->GetQtPage(), "window.opened.filter(function(w){return w&&!w.closed;}).length")
                       .toInt() == 0;
        }));
    }
    EXPECT_EQ(handler->GetBrowserList().size(), 4u);
}

// A page that replaces every function it can reach (Function.prototype.call and apply, the
// request's methods, JSON.parse) sees nothing of how its dialogs are asked, and still gets its
// answers.
TEST_F(PageWindowsEngineTest, APageSeesNothingOfHowItsDialogsAreAsked)
{
    auto page = openLoaded();
    delegate.onDialog = [&] { QTimer::singleShot(0, [&] { delegate.answerAll(true, QStringLiteral("typed")); }); };
    const QString answers = runScript(page->GetQtPage(), R"JS((function () {
      var seen = [];
      function record(value) {
        try { if (String(value).indexOf('hvdialog') >= 0) seen.push(String(value)); } catch (e) {}
      }
      function watch(owner, name) {
        var before = owner[name];
        owner[name] = function () {
          record(this);
          for (var i = 0; i < arguments.length; i++) record(arguments[i]);
          return Reflect.apply(before, this, arguments);
        };
      }
      var call = Function.prototype.call, apply = Function.prototype.apply;
      Function.prototype.call = function (self) {
        record(self);
        for (var i = 1; i < arguments.length; i++) record(arguments[i]);
        return Reflect.apply(this, self, Array.prototype.slice.call(arguments, 1));
      };
      Function.prototype.apply = function (self, args) {
        record(self);
        if (args) for (var i = 0; i < args.length; i++) record(args[i]);
        return Reflect.apply(this, self, args || []);
      };
      watch(XMLHttpRequest.prototype, 'open');
      watch(XMLHttpRequest.prototype, 'send');
      watch(JSON, 'parse');
      var answers = [String(confirm('sure?')), String(prompt('name?', 'abc')), String(alert('done'))];
      return answers.join(' ') + ' seen:' + seen.length + seen.join(',');
    })())JS").toString();
    EXPECT_EQ(answers, QStringLiteral("true typed undefined seen:0"));
    EXPECT_EQ(delegate.messages, (QStringList{"sure?", "name?", "done"}));
}

// A dialog request made in one window, with whatever another window's script names in it,
// is that window's: its own box, and the answer goes to it alone.
TEST_F(PageWindowsEngineTest, ADialogRequestAnswersOnlyThePageThatMadeIt)
{
    auto mainPage = openLoaded();
    auto other = openLoaded();
    // Whatever the main page's dialog script carries that could name it.
    QString named;
    for (const QWebEngineScript &script : mainPage->GetQtPage()->scripts().toList()) {
        const QRegularExpressionMatch key =
            QRegularExpression(QStringLiteral("key = '([^']+)'")).match(script.sourceCode());
        if (key.hasMatch())
            named = key.captured(1);
    }
    runScript(other->GetQtPage(),
              QStringLiteral("setTimeout(function(){var r=new XMLHttpRequest();"
                             "r.open('GET','hvdialog:prompt?key=%1&message=secret%3F&default=',false);"
                             "r.send();window.got=r.responseText;},0);0")
                  .arg(named));
    ASSERT_TRUE(waitUntil([&] { return !delegate.held.empty(); }));
    ASSERT_EQ(delegate.askers.size(), 1u);
    EXPECT_EQ(delegate.askers[0], other);
    delegate.answerAll(true, QStringLiteral("typed"));
    ASSERT_TRUE(waitUntil([&] { return runScript(other->GetQtPage(), "typeof window.got").toString() == "string"; }));
    EXPECT_TRUE(runScript(other->GetQtPage(), "JSON.parse(window.got).input").toString() == "typed");
}

// A page's second dialog while its first waits for the user (another frame's, or a request the
// page does not wait for) waits its turn: it is neither answered for the user nor shown over
// the first.
TEST_F(PageWindowsEngineTest, ASecondDialogOfAPageWaitsItsTurn)
{
    auto page = openLoaded();
    runScript(page->GetQtPage(),
              "window.answers=[];['one','two'].forEach(function(m){var r=new XMLHttpRequest();"
              "r.open('GET','hvdialog:confirm?message='+m+'&default=');"
              "r.onloadend=function(){var a=JSON.parse(r.responseText||'{}');"
              "window.answers.push(m+':'+a.handled+':'+a.success);};r.send();});0");
    ASSERT_TRUE(waitUntil([&] { return delegate.held.size() == 1; }));
    // The second request has reached the client by the time the page can run this.
    runScript(page->GetQtPage(), "0");
    EXPECT_EQ(runScript(page->GetQtPage(), "window.answers.join(',')").toString(), QString());
    EXPECT_EQ(delegate.messages, QStringList{"one"});
    delegate.answerAll(true);
    ASSERT_TRUE(waitUntil([&] { return delegate.held.size() == 1; }))
        << runScript(page->GetQtPage(), "window.answers.join(',')").toString().toStdString() << " "
        << delegate.messages.join(',').toStdString();
    EXPECT_EQ(delegate.messages, (QStringList{"one", "two"}));
    delegate.answerAll(true);
    ASSERT_TRUE(waitUntil([&] { return runScript(page->GetQtPage(), "window.answers.length").toInt() == 2; }));
    EXPECT_EQ(runScript(page->GetQtPage(), "window.answers.join(',')").toString(),
              QStringLiteral("one:true:true,two:true:true"));
}

// What the page hears: the client's later answer, alert's included (the script goes on once the
// box has closed); a dialog that goes around the page's functions (a fresh frame's own ones,
// where no script of the page has run yet) is dismissed at once rather than waited for.
TEST_F(PageWindowsEngineTest, PagesHearTheLaterAnswerAndWaitForNothingElse)
{
    auto page = openLoaded();
    delegate.onDialog = [&] {
        QTimer::singleShot(50, [&] {
            delegate.answerAll(true, QStringLiteral("typed 回单"));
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

// A page that asked many dialogs without waiting and then went to another page takes them with
// it: the box up is cancelled, those waiting are never shown, and the next page's own confirm
// is asked, not refused.
TEST_F(PageWindowsEngineTest, ADocumentThatGoesTakesItsDialogsWithIt)
{
    auto page = vennic::testing::openLoadedPage(handler, delegate, server->url("/flood.html").toString());
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return delegate.held.size() == 1; }));
    EXPECT_EQ(delegate.messages, QStringList{"flood0"});

    const int loadsBefore = delegate.loadEnds;
    runScript(page->GetQtPage(), "location.href='/page.html?bank';0");
    ASSERT_TRUE(waitUntil([&] { return delegate.loadEnds > loadsBefore; }));
    EXPECT_TRUE(waitUntil([&] { return !delegate.cancelled.isEmpty(); }));
    EXPECT_EQ(delegate.cancelled, QStringList{"flood0"});

    runScript(page->GetQtPage(), "setTimeout(function(){window.answer=confirm('bank?');},0);0");
    ASSERT_TRUE(waitUntil([&] { return delegate.messages.contains("bank?"); }))
        << "answered at once: " << runScript(page->GetQtPage(), "String(window.answer)").toString().toStdString();
    EXPECT_EQ(delegate.messages, (QStringList{"flood0", "bank?"}));
    delegate.answerAll(true);
    EXPECT_TRUE(waitUntil([&] { return runScript(page->GetQtPage(), "window.answer === true").toBool(); }));
}

// A frame, of another origin or of the page's own, that asks many dialogs does not have its
// page's refused, not even one of another origin that claims a document for each: the page's
// confirm waits its turn (the page's renderer waits with it).
TEST_F(PageWindowsEngineTest, AFramesDialogsDoNotRefuseItsPagesOwn)
{
    struct Case {
        const char *name;
        const char *frame;  // %1: the server's port
        int refused;        // the frame's dialogs refused once its line is full
    };
    const Case cases[] = {
        {"a frame of another origin", "http://cdn.test:%1/flood.html", 4},
        {"a frame of the page's origin", "/flood.html", 4},
        {"a frame of another origin, a document per dialog", "http://cdn.test:%1/flood.html?marks&n=80", 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        delegate.held.clear();
        delegate.messages.clear();
        auto page = openLoaded();
        const QString frame = QString::fromLatin1(c.frame).replace(QStringLiteral("%1"), QString::number(server->port()));
        runScript(page->GetQtPage(), QStringLiteral("window.answered=0;"
                                                    "addEventListener('message',function(e){window.answered=e.data;});"
                                                    "var f=document.createElement('iframe');f.src='%1';"
                                                    "document.body.appendChild(f);0")
                                         .arg(frame));
        ASSERT_TRUE(waitUntil([&] { return delegate.held.size() == 1; }));
        // The line is full: the frame's dialogs beyond it have been refused.
        ASSERT_TRUE(waitUntil([&] { return runScript(page->GetQtPage(), "window.answered").toInt() >= c.refused; }));
        const QString marker = QStringLiteral("/answered-") + QString::number(&c - cases);
        runScript(page->GetQtPage(), QStringLiteral("setTimeout(function(){window.answer=confirm('transfer?');"
                                                    "fetch('%1');},0);0")
                                         .arg(marker));
        // Refused, the page would have its answer at once.
        EXPECT_FALSE(waitUntil([&] { return requested(marker); }, 3000)) << "the page's confirm was refused";
        // The frame's dialogs, dismissed one after another, then the page's own.
        while (delegate.messages.size() < 100 && !delegate.messages.contains("transfer?")) {
            const int shown = delegate.messages.size();
            delegate.answerAll(false);
            if (!waitUntil([&] { return delegate.messages.size() > shown; }))
                break;
        }
        ASSERT_EQ(delegate.messages.value(delegate.messages.size() - 1).toStdString(), "transfer?")
            << delegate.messages.join(',').toStdString();
        delegate.answerAll(true);
        EXPECT_TRUE(waitUntil([&] { return runScript(page->GetQtPage(), "window.answer === true").toBool(); }));
        page->GetHost()->CloseBrowser(true);
        waitUntil([&] { return handler->GetBrowserList().empty(); });
    }
}

// A frame removed while its dialogs wait takes them with it: its box is cancelled and the
// page's own confirm comes up next.
TEST_F(PageWindowsEngineTest, AFramesDialogsGoWithTheFrame)
{
    auto page = openLoaded();
    runScript(page->GetQtPage(), QStringLiteral("var f=document.createElement('iframe');"
                                                "f.src='http://cdn.test:%1/flood.html';document.body.appendChild(f);0")
                                     .arg(server->port()));
    ASSERT_TRUE(waitUntil([&] { return delegate.held.size() == 1; }));
    runScript(page->GetQtPage(), "document.querySelector('iframe').remove();0");
    EXPECT_TRUE(waitUntil([&] { return !delegate.cancelled.isEmpty(); }));
    runScript(page->GetQtPage(), "setTimeout(function(){window.answer=confirm('transfer?');},0);0");
    ASSERT_TRUE(waitUntil([&] { return delegate.messages.contains("transfer?"); }))
        << delegate.messages.join(',').toStdString();
    EXPECT_EQ(delegate.messages, (QStringList{"flood0", "transfer?"}));
    EXPECT_EQ(delegate.cancelled, QStringList{"flood0"});
    delegate.held.back()->Continue(true, QString());
    EXPECT_TRUE(waitUntil([&] { return runScript(page->GetQtPage(), "window.answer === true").toBool(); }));
}
