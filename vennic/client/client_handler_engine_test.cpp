/*
 * Drives ClientHandler through live browser pages and checks what comes back through a
 * RecordingDelegate. The fixture maps the host cdn.test to a small password-protected zip and runs
 * a loopback HTTP server on the same host, so one page can draw on both. A typical test opens a
 * page, waits with waitUntil until the delegate or the page shows the expected state, then
 * compares addresses, titles, events or server requests. The server and the zip last for the whole
 * suite, while handler and delegate are new for each test. Filters, trust rules and asset mappings
 * are set through static or free functions, so whatever a test changes there has to be put back.
 */
#include "vennic/app/kov_util.h"
#include "vennic/archive/resource_file_map.h"
#include "vennic/archive/zip_test_fixture.h"
#include "vennic/client/browser_host.h"
#include "vennic/relay/archive_origin_trust.h"
#include "vennic/client/client_handler.h"
#include "vennic/client/client_handler_test_pages.h"
#include "vennic/client/recording_delegate.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/wait_until.h"
#include "testsupport/web_page.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vennic;
using vennic::testing::RecordingDelegate;
using testsupport::LoopbackHttpServer;
using testsupport::runScript;
using testsupport::waitUntil;

namespace {

// A 16 by 16 red PNG.
const char kIconPng[] = "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAYAAAAf8/9hAAAAGUlEQVR4nGP4z8DwnxLMMGrAqAGjBgwXAwAwxP4QHCfkAAAAAABJRU5ErkJggg==";

// The static members are costly or shared pieces built once per suite; the other members are
// rebuilt by gtest for each test, so counts such as loadEnds and lists such as titles start fresh.
class ClientHandlerEngineTest : public ::testing::Test {
protected:
    // The order matters: the server must be listening before cdn() can build an address from its
    // port, and the zip must exist before it is mapped to the host.
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        server = new LoopbackHttpServer;
        ASSERT_TRUE(server->isListening());
        const QString archive = dir->filePath("cdn.zip");
        // The page names two scripts but the zip holds just app.js. Loading index.html therefore
        // exercises both routes at once: app.js out of the archive, net.js from the server.
        ASSERT_TRUE(vennic::testing::MakeZip(
            dir->path(), archive, "pw",
            {{"index.html", "<html><head><title>archive page</title><script src=\"app.js\"></script>"
                            "<script src=\"net.js\"></script></head><body>archive body</body></html>"},
             {"app.js", "window.fromArchive = 'yes';"}}));
        // The password has to equal the one given to MakeZip above, or the entries cannot be read.
        vennic::InsertResourceFileMap(L"cdn.test", archive.toStdWString(), L"pw");
        // The host's network pages stand for the bank's own beside its home archive: trusted whole.
        vennic::SetWholeOriginTrust([](const QUrl &url) { return url.host() == QLatin1String("cdn.test"); });
        server->setResponse("/net.js", LoopbackHttpServer::ok("window.fromNetwork = 'yes';", "application/javascript"));
        server->setResponse("/other.html",
                            LoopbackHttpServer::ok("<html><head><title>network page</title></head></html>", "text/html"));
        // Two icon links on one page, so that the favicon test can tell one notice per page from
        // one notice per icon.
        server->setResponse("/icon.html",
                            LoopbackHttpServer::ok("<html><head><link rel=\"icon\" href=\"/first.png\">"
                                                   "<link rel=\"icon\" href=\"/second.png\"></head></html>",
                                                   "text/html"));
        server->setResponse("/first.png", LoopbackHttpServer::ok(QByteArray::fromBase64(kIconPng), "image/png"));
        server->setResponse("/second.png", LoopbackHttpServer::ok(QByteArray::fromBase64(kIconPng), "image/png"));
        server->setResponse("/blocked.html",
                            LoopbackHttpServer::ok("<html><head><title>blocked</title></head></html>", "text/html"));
    }
    static void TearDownTestSuite()
    {
        delete server;
        delete dir;
    }

    void SetUp() override
    {
        handler = std::make_shared<ClientHandler>(&delegate);
    }

    // Runs even when an ASSERT ended the test early, which is why the navigation filter is reset
    // here and not in the tests that set it. Pages are closed while the handler and delegate they
    // report to still exist.
    void TearDown() override
    {
        vennic::testing::closeAllPages(handler);
        KovUtil::SetBeforeNavUrlBlockFilter([](const std::wstring &) { return false; });
    }

    RefPtr<Browser> open(const QString &url) { return vennic::testing::openPage(handler, url); }

    QString cdn(const QString &path) const
    {
        return QStringLiteral("http://cdn.test:%1%2").arg(server->port()).arg(path);
    }

    // A loaded network page; the navigation filter blocks every address holding "blocked" and
    // the delegate cancels it. Null when the page did not load.
    RefPtr<Browser> openWhereBlockedIsCancelled()
    {
        KovUtil::SetBeforeNavUrlBlockFilter([](const std::wstring &url) {
            return url.find(L"blocked") != std::wstring::npos;
        });
        delegate.navigateBlockedAnswer = true;
        auto browser = open(cdn("/other.html"));
        // loadEnds starts at zero for each test, so the first load end is the one for other.html.
        // That address does not contain "blocked" and passes the filter. The function returns a
        // value, so it cannot use ASSERT itself; callers assert on the null.
        return waitUntil([&] { return delegate.loadEnds > 0; }) ? browser : nullptr;
    }

    // Compares the whole request target, query included. The server's request list spans the
    // suite, so a check that something was not requested holds only if no earlier test let that
    // same target through.
    static bool serverSaw(const QByteArray &target)
    {
        for (const auto &request : server->requests()) {
            if (request.target == target)
                return true;
        }
        return false;
    }

    static QTemporaryDir *dir;
    static LoopbackHttpServer *server;
    // Declared before handler because handler keeps a pointer to it: members are destroyed in
    // reverse order, so the fixture drops its handler first.
    RecordingDelegate delegate;
    RefPtr<ClientHandler> handler;
};

QTemporaryDir *ClientHandlerEngineTest::dir = nullptr;
LoopbackHttpServer *ClientHandlerEngineTest::server = nullptr;

TEST_F(ClientHandlerEngineTest, ArchiveHostPageAndItsSubResources)
{
    // The server is shared, so requests made by earlier tests are skipped by starting at this
    // count.
    const int before = server->requestCount();
    auto browser = open(cdn("/index.html"));
    ASSERT_TRUE(browser);
    ASSERT_TRUE(waitUntil([&] { return delegate.loadEnds > 0; }));
    EXPECT_TRUE(delegate.titles.contains("archive page"));
    EXPECT_EQ(runScript(browser->GetQtPage(), "window.fromArchive").toString(), QStringLiteral("yes"));
    // net.js is not in the archive: the loopback server answered it.
    EXPECT_EQ(runScript(browser->GetQtPage(), "window.fromNetwork").toString(), QStringLiteral("yes"));
    // Under its http origin the page may also ask its host for /favicon.ico.
    QStringList paths;
    for (const auto &request : server->requests().mid(before))
        if (request.target != "/favicon.ico")
            paths << QString::fromLatin1(request.target);
    // Comparing the whole list also proves the negative: had index.html or app.js been fetched
    // from the server, their paths would appear here.
    EXPECT_EQ(paths, QStringList{"/net.js"});
    // Upward, the page has its http address.
    EXPECT_TRUE(delegate.addresses.contains(cdn("/index.html"))) << delegate.addresses.join(' ').toStdString();
    // Checks each address reported during the load, not just the last, so a brief appearance of
    // the internal scheme fails too.
    for (const QString &address : delegate.addresses)
        EXPECT_FALSE(address.startsWith("hvzip")) << address.toStdString();
    EXPECT_EQ(browser->GetMainFrame()->GetURL(), cdn("/index.html"));
}

// The provider's range answer reaches the page as it is (206 and the bytes from the start on).
TEST_F(ClientHandlerEngineTest, RangeRequestsOnArchivePages)
{
    QTemporaryDir assets;
    vennic::SetResourceFileMapping(QString(assets.path() + "/").toStdString());
    QFile png(assets.filePath("a.png"));
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    // The content is noise and not a real image; the test depends on its length of 1000 bytes
    // alone.
    png.write(vennic::testing::NoiseBytes(1000));
    png.close();
    auto browser = open(cdn("/index.html"));
    ASSERT_TRUE(waitUntil([&] { return delegate.loadEnds > 0; }));
    // A function expression that later calls complete with a variable name and a range. It stores
    // "status:length" in that window variable once the reply is in. The asset path is relative, so
    // it resolves against the archive page's own address.
    const QString get = "(function(name, range){ var x = new XMLHttpRequest(); x.open('GET', '_hv_assets/a.png');"
                        " x.responseType = 'arraybuffer'; if (range) x.setRequestHeader('Range', range);"
                        " x.onload = function(){ window[name] = x.status + ':' + x.response.byteLength; };"
                        " x.onerror = function(){ window[name] = 'error'; }; x.send(); })";
    runScript(browser->GetQtPage(), get + "('rangeResult', 'bytes=100-'); 0");
    QString result;
    // The request is asynchronous, so the variable is polled. While it is undefined the string is
    // empty and the wait goes on; "error" ends the wait and then fails the comparison.
    ASSERT_TRUE(waitUntil([&] {
        result = runScript(browser->GetQtPage(), "window.rangeResult").toString();
        return !result.isEmpty();
    }));
    // Of 1000 bytes, a range starting at offset 100 leaves 1000 - 100 = 900.
    EXPECT_EQ(result.toStdString(), "206:900");
    // An empty range is false in JavaScript, so no Range header is set and the full file is
    // expected with status 200.
    runScript(browser->GetQtPage(), get + "('plainResult', ''); 0");
    ASSERT_TRUE(waitUntil([&] {
        result = runScript(browser->GetQtPage(), "window.plainResult").toString();
        return !result.isEmpty();
    }));
    EXPECT_EQ(result.toStdString(), "200:1000");
    // Clears the mapping so that later tests do not point at the temporary directory removed at
    // the end of this one.
    vennic::SetResourceFileMapping(std::string());
}

// On an origin trusted whole; on any other, only the client's own documents show.
TEST_F(ClientHandlerEngineTest, PathTheArchiveLacksGoesToTheNetwork)
{
    auto browser = open(cdn("/other.html"));
    ASSERT_TRUE(waitUntil([&] { return delegate.loadEnds > 0; }));
    EXPECT_TRUE(delegate.titles.contains("network page"));
    EXPECT_TRUE(delegate.addresses.contains(cdn("/other.html")));

    // Elsewhere the client's refusal page stands in its place, with an origin of its own.
    vennic::SetWholeOriginTrust(nullptr);
    // Forgets the title from the first load; otherwise the check below that "network page" is
    // absent could not pass.
    delegate.titles.clear();
    browser->GetMainFrame()->LoadURL(cdn("/other.html?again"));
    // The outcome is kept in a variable and checked only after the trust rule is back in place, so
    // a failed wait cannot leave the following tests without it. Until the document is complete
    // the script yields false, whose text does not match.
    const bool refused = waitUntil([&] {
        return runScript(browser->GetQtPage(), "document.readyState == 'complete' && document.body.textContent")
            .toString()
            .contains("blocked this page");
    });
    vennic::SetWholeOriginTrust([](const QUrl &url) { return url.host() == QLatin1String("cdn.test"); });
    EXPECT_TRUE(refused);
    // An opaque origin serialises to the string "null", so this is a text comparison and not a
    // test for a missing value.
    EXPECT_EQ(runScript(browser->GetQtPage(), "self.origin").toString(), "null");
    EXPECT_FALSE(delegate.titles.contains("network page"));
    // A refusal is shown as a page and must not also be reported as a failed load.
    EXPECT_TRUE(delegate.loadErrors.empty());
}

TEST_F(ClientHandlerEngineTest, LoadErrorsCarryChromiumNumbersAndTheirMessages)
{
    // -102 is Chromium's number for a refused connection and -105 for a name that does not
    // resolve. The first expects the general "unknown error, please retry" text, the second a
    // message of its own about DNS.
    const struct {
        QString url;
        int code;
        QString message;
    } cases[] = {
        {LoopbackHttpServer::refusedUrl("/x").toString(), -102, QString::fromUtf8("未知错误，请重试")},
        {QStringLiteral("http://nowhere.test/"), -105, QString::fromUtf8("域名解析失败，请确认DNS设置是否正常")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // Both cases share one delegate, so the first case's error must go, or front() would still
        // return it in the second.
        delegate.loadErrors.clear();
        auto browser = open(c.url);
        ASSERT_TRUE(waitUntil([&] { return !delegate.loadErrors.empty(); }));
        EXPECT_EQ(delegate.loadErrors.front().code, c.code);
        EXPECT_EQ(delegate.loadErrors.front().text, c.message);
        EXPECT_EQ(delegate.loadErrors.front().url, c.url);
    }
}

TEST_F(ClientHandlerEngineTest, AbortedLoadIsNoError)
{
    LoopbackHttpServer::Response stall;
    // The server takes the request but sends no headers, which holds the load in progress until
    // the test stops it.
    stall.delivery = LoopbackHttpServer::Delivery::StallBeforeHeaders;
    server->setResponse("/stall.html", stall);
    auto browser = open(cdn("/stall.html"));
    // Stopping before the request has reached the server would test a load that never started, so
    // the test waits for its arrival first.
    ASSERT_TRUE(waitUntil([] { return serverSaw("/stall.html"); }));
    browser->StopLoad();
    ASSERT_TRUE(waitUntil([&] { return !browser->IsLoading(); }));
    // The condition never holds, so this simply lets 500 ms pass for a late error to arrive; the
    // result is ignored on purpose. Other tests use the same idiom before checking that something
    // did not happen.
    waitUntil([] { return false; }, 500);
    EXPECT_TRUE(delegate.loadErrors.empty());
}

TEST_F(ClientHandlerEngineTest, BlockedNavigationReachesTheDelegate)
{
    auto browser = openWhereBlockedIsCancelled();
    ASSERT_TRUE(browser);
    browser->GetMainFrame()->LoadURL(cdn("/blocked.html"));
    ASSERT_TRUE(waitUntil([&] { return !delegate.blocked.empty(); }));
    EXPECT_EQ(QString::fromStdWString(delegate.blocked.front().url), cdn("/blocked.html"));
    // A plain address load carries no body, in contrast to the form post in the next test.
    EXPECT_TRUE(delegate.blocked.front().postData.empty());
    // Cancelled: the server never sees it and the page stays.
    waitUntil([] { return false; }, 500);
    EXPECT_FALSE(serverSaw("/blocked.html"));
    EXPECT_FALSE(delegate.titles.contains("blocked"));
}

// A blocked form post reaches the delegate with the fields the page posted and their type.
TEST_F(ClientHandlerEngineTest, BlockedFormPostReachesTheDelegate)
{
    auto browser = openWhereBlockedIsCancelled();
    ASSERT_TRUE(browser);
    // Builds a form with one field, a = 1, and submits it from script. The default form encoding
    // turns that into the body "a=1". The relative action resolves to cdn("/blocked.html"), which
    // the filter matches.
    runScript(browser->GetQtPage(), "var f = document.createElement('form'); f.method = 'POST'; f.action = '/blocked.html';"
                    " var i = document.createElement('input'); i.name = 'a'; i.value = '1'; f.appendChild(i);"
                    " document.body.appendChild(f); f.submit(); 0");
    ASSERT_TRUE(waitUntil([&] { return !delegate.blocked.empty(); }));
    EXPECT_EQ(QString::fromStdWString(delegate.blocked.front().url), cdn("/blocked.html"));
    EXPECT_EQ(delegate.blocked.front().postData, "a=1");
    EXPECT_EQ(delegate.blocked.front().contentType, "application/x-www-form-urlencoded");
    waitUntil([] { return false; }, 500);
    EXPECT_FALSE(serverSaw("/blocked.html"));
}

TEST_F(ClientHandlerEngineTest, AboutBlankShowsTheNewTabPageUnderItsOwnAddress)
{
    auto browser = open("about:blank");
    // Waits for the title, which reads "new tab page", since the address alone would not show that
    // the substitute content was loaded.
    ASSERT_TRUE(waitUntil([&] { return delegate.titles.contains(QString::fromUtf8("新建标签页")); }));
    EXPECT_TRUE(delegate.addresses.contains("about:blank"));
    for (const QString &address : delegate.addresses)
        EXPECT_FALSE(address.startsWith("data:")) << address.toStdString();
}

TEST_F(ClientHandlerEngineTest, PageScriptsRunAfterEveryLoad)
{
    // Set before the page opens so that its very first load gets the script that disables
    // printing; the setting is shared and is turned back on at the end.
    KovUtil::SetCanPrint(false);
    auto browser = open(cdn("/other.html"));
    ASSERT_TRUE(waitUntil([&] { return delegate.loadEnds > 0; }));
    // Converting a function to a string yields its source, so finding "window.open" shows that the
    // replacement is installed. It is polled because a reported load end does not by itself prove
    // that the scripts have run.
    ASSERT_TRUE(waitUntil([&] {
        return runScript(browser->GetQtPage(), "String(window.showModalDialog)").toString().contains("window.open");
    }));
    // An exact match on the source text: even an added space in the injected function would fail
    // this check.
    EXPECT_EQ(runScript(browser->GetQtPage(), "String(window.print)").toString(), QStringLiteral("function(){}"));
    // Sub-frames too.
    runScript(browser->GetQtPage(), "var f = document.createElement('iframe'); f.src = '/other.html';"
                    " document.body.appendChild(f); 0");
    // The new frame loads on its own time. Until it exists and has its scripts, the expression
    // gives false or throws, and the catch turns that into another round of polling. The frame is
    // on the same origin, so its window can be read.
    EXPECT_TRUE(waitUntil([&] {
        return runScript(browser->GetQtPage(), "(function(){ try { var w = document.querySelector('iframe').contentWindow;"
                               " return String(w.print) === 'function(){}' &&"
                               " String(w.showModalDialog).indexOf('window.open') > 0; } catch (e) { return false; } })()")
            .toBool();
    }));
    KovUtil::SetCanPrint(true);
}

TEST_F(ClientHandlerEngineTest, CloseReportsAndReleasesTheRouter)
{
    auto browser = open(cdn("/other.html"));
    ASSERT_EQ(handler->GetBrowserList().size(), 1u);
    EXPECT_TRUE(handler->HasMessageRouter());
    EXPECT_EQ(delegate.events.count("created"), 1);
    browser->GetHost()->CloseBrowser(false);
    ASSERT_TRUE(waitUntil([&] { return delegate.events.contains("closed"); }));
    EXPECT_LT(delegate.events.indexOf("closing"), delegate.events.indexOf("closed"));
    EXPECT_TRUE(handler->GetBrowserList().empty());
    // The router goes away with the last page, not with the handler, which lives on and is used
    // again below.
    EXPECT_FALSE(handler->HasMessageRouter());
    // A new page makes a new router; its messages still arrive.
    auto second = open(cdn("/other.html"));
    EXPECT_TRUE(handler->HasMessageRouter());
    // False means the handler did not claim the message as handled; the count below shows that the
    // delegate received it all the same.
    EXPECT_FALSE(handler->OnProcessMessageReceived(second, second->GetMainFrame(), PID_RENDERER,
                                                   ProcessMessage::Create("abc_getVersion")));
    EXPECT_EQ(delegate.messages.size(), 1u);
}

TEST_F(ClientHandlerEngineTest, DownloadsGoWhereTheDelegateSays)
{
    auto response = LoopbackHttpServer::ok("file body", "application/octet-stream");
    // The server suggests report.bin while the delegate chooses saved.bin. The different names let
    // the checks tell the suggested name from the path really used.
    response.headers.append(qMakePair(QByteArray("Content-Disposition"), QByteArray("attachment; filename=\"report.bin\"")));
    server->setResponse("/report.bin", response);
    QTemporaryDir target;
    delegate.downloadPath = target.filePath("saved.bin");
    auto browser = open(cdn("/report.bin"));
    // A download is reported more than once as it proceeds, so the newest entry is the one asked
    // for completion, while the first is used for name and address.
    ASSERT_TRUE(waitUntil([&] {
        return !delegate.downloads.empty() && delegate.downloads.back()->IsComplete();
    }));
    EXPECT_EQ(delegate.downloads.front()->GetSuggestedFileName(), QStringLiteral("report.bin"));
    EXPECT_EQ(delegate.downloads.front()->GetURL(), cdn("/report.bin"));
    EXPECT_EQ(delegate.downloads.back()->GetFullPath(), target.filePath("saved.bin"));
    QFile saved(target.filePath("saved.bin"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("file body"));

    // Not continued: nothing is written.
    delegate.downloads.clear();
    // With an empty path the delegate does not continue the download. The single entry expected
    // after the pause is the initial notice, with no progress reports following it.
    delegate.downloadPath.clear();
    browser->GetMainFrame()->LoadURL(cdn("/report.bin"));
    ASSERT_TRUE(waitUntil([&] { return !delegate.downloads.empty(); }));
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(delegate.downloads.size(), 1u);
}

// Qt asks for a popup's page before it names the address; the client decides once the
// address is known, so the new-page filter and the application see it.
TEST_F(ClientHandlerEngineTest, PopupsAreDecidedWithTheirAddress)
{
    QWidget host;
    host.resize(400, 300);
    delegate.popupParent = &host;
    KovUtil::SetNewUrlBlockFilter([](const std::wstring &url) { return url.find(L"blocked") != std::wstring::npos; });
    delegate.newPageBlockedAnswer = true;
    auto opener = open(cdn("/other.html"));
    ASSERT_TRUE(waitUntil([&] { return delegate.loadEnds > 0; }));

    runScript(opener->GetQtPage(), "window.open('/blocked.html', 'x', 'width=100'); 0");
    ASSERT_TRUE(waitUntil([&] { return delegate.events.contains("newPageBlocked"); }));
    EXPECT_EQ(QString::fromStdWString(delegate.newPages.back()), cdn("/blocked.html"));
    // Gives a popup that slipped past the filter time to appear before the checks that there was
    // no "beforePopup" event and no second browser.
    waitUntil([] { return false; }, 300);
    EXPECT_FALSE(delegate.events.contains("beforePopup"));
    EXPECT_EQ(handler->GetBrowserList().size(), 1u);

    // Uses another window name than the blocked attempt, so this is a separate request for a new
    // window.
    runScript(opener->GetQtPage(), "window.open('/other.html', 'y', 'width=100'); 0");
    ASSERT_TRUE(waitUntil([&] { return handler->GetBrowserList().size() == 2; }));
    auto popup = handler->GetBrowserList().back();
    EXPECT_TRUE(popup->IsPopup());
    EXPECT_EQ(popup->GetHost()->GetWindowHandle()->parentWidget(), &host);
    // The popup joins the browser list before its address has settled, so the address is awaited
    // separately.
    ASSERT_TRUE(waitUntil([&] { return popup->GetMainFrame()->GetURL() == cdn("/other.html"); }));
    // Closes the popup while host, the parent of its window, is still alive; host is a local and
    // goes at the end of the test.
    popup->GetHost()->CloseBrowser(true);
    KovUtil::SetNewUrlBlockFilter([](const std::wstring &) { return false; });
}

TEST_F(ClientHandlerEngineTest, FaviconOfThePageReachesTheDelegate)
{
    auto browser = open(cdn("/icon.html"));
    ASSERT_TRUE(waitUntil([&] { return delegate.events.contains("favicon"); }));
    // Qt fetches every icon the page names and reports the one it chose: one notice.
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(delegate.events.count("favicon"), 1);
}

TEST_F(ClientHandlerEngineTest, PageDestroyedWithItsWindowEndsAsAClose)
{
    auto window = std::make_unique<QWidget>();
    // Creates the browser directly instead of through open(), because the test must own the parent
    // window in order to destroy it.
    WindowInfo info;
    info.parent_view = window.get();
    auto browser = BrowserHost::CreateBrowserSync(info, handler, cdn("/other.html"), BrowserSettings(), nullptr,
                                                  nullptr);
    ASSERT_EQ(handler->GetBrowserList().size(), 1u);
    // Destroying the parent takes the page with it. The checks follow without any wait, so the
    // close has to be fully reported before reset() returns.
    window.reset();
    EXPECT_TRUE(handler->GetBrowserList().empty());
    EXPECT_LT(delegate.events.indexOf("closing"), delegate.events.indexOf("closed"));
    // The test still holds the browser after its page is gone. Its accessors must then answer with
    // null, false or empty values rather than reach for the destroyed page.
    EXPECT_EQ(browser->GetHost()->GetWindowHandle(), nullptr);
    EXPECT_FALSE(browser->GetMainFrame()->IsValid());
    EXPECT_TRUE(browser->GetMainFrame()->GetURL().isEmpty());
}

TEST_F(ClientHandlerEngineTest, NotificationsFromOtherThreadsArriveOnTheMainThread)
{
    auto browser = open(QString());
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        handler->NotifyTitle(browser, QStringLiteral("from a worker"));
        returned = true;
    });
    // Nothing is processed on the main thread during the join. If NotifyTitle waited for the main
    // thread, the worker would never finish and the test would hang here.
    worker.join();
    EXPECT_TRUE(returned);
    // The title must still be pending, as the main thread has not run its events since the call;
    // the wait below lets it through.
    EXPECT_FALSE(delegate.titles.contains("from a worker"));
    ASSERT_TRUE(waitUntil([&] { return delegate.titles.contains("from a worker"); }));
    EXPECT_FALSE(delegate.offMainThreadCall);
}

TEST_F(ClientHandlerEngineTest, DetachedHandlerForwardsNothing)
{
    auto browser = open(QString());
    // A second recorder, attached just to the handler under test, so that events from the page,
    // which reports to the fixture's own handler, cannot blur the result.
    RecordingDelegate other;
    auto detached = std::make_shared<ClientHandler>(&other);
    detached->DetachDelegate();
    EXPECT_FALSE(detached->OnProcessMessageReceived(browser, browser->GetMainFrame(), PID_RENDERER,
                                                    ProcessMessage::Create("x")));
    detached->NotifyTitle(browser, "t");
    EXPECT_TRUE(other.events.isEmpty());
}

}  // namespace
