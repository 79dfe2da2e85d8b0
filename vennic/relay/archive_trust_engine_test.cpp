// What a hostile page tries, with the real engine, to pass for a page the client served from an
// archive or to read what an archive holds: none of it works, and the archive's own pages stay
// the archive's.
#include "vennic/archive/resource_file_map.h"
#include "vennic/archive/zip_test_fixture.h"
#include "vennic/relay/archive_origin_test_hosts.h"
#include "vennic/client/browser_host.h"
#include "vennic/client/client_handler.h"
#include "vennic/client/client_handler_test_pages.h"
#include "vennic/client/recording_delegate.h"
#include "vennic/relay/archive_origin_trust.h"
#include "vennic/messaging/page_transport.h"
#include "testsupport/log_capture.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/wait_until.h"
#include "testsupport/web_page.h"

#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWidget>
#include <gtest/gtest.h>

using namespace vennic;
using testsupport::LoopbackHttpServer;
using testsupport::runScript;
using testsupport::waitUntil;

namespace {

const QByteArray kArchivePage = "<html><head><title>archive</title></head><body>archive</body></html>";
const QByteArray kEntry = "secret entry";
const QByteArray kNetworkPage = "<html><head><title>network</title></head><body>network</body></html>";

// A page that sends a page command as soon as its document begins, and is large: the client
// answers it from the archive long after the engine has shown its address, and the page calls
// before the relay has said whose document it is.
QByteArray callingPage()
{
    return "<html><head><title>calls</title><script>"
           + vennic::PageTransportScript(QStringLiteral("pageTransport.send('1_ping', [])")).toUtf8()
           + "</script></head><body><!--" + QByteArray(20 * 1024 * 1024, 'x') + "--></body></html>";
}

class ArchiveTrustTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        server = new LoopbackHttpServer;
        secure = new LoopbackHttpServer;
        vennic::testing::serveAsSecureHost(secure);
        secure->setResponse("/net.html", LoopbackHttpServer::ok(kNetworkPage, "text/html"));
        secure->setResponse("/sw.js", LoopbackHttpServer::ok("self.onfetch = function () {};", "text/javascript"));
        server->setResponse("/net.html", LoopbackHttpServer::ok(kNetworkPage, "text/html"));
        LoopbackHttpServer::Response moved = LoopbackHttpServer::status(302);
        moved.headers.append(qMakePair(QByteArray("Location"), QByteArray("/net.html?moved")));
        server->setResponse("/moved", moved);
        // A page that gives itself the error page's data; its next navigation ends without a
        // new document, so it stays after a load that did not succeed.
        server->setResponse("/fake-error.html",
                            LoopbackHttpServer::ok("<html><title>fake</title><script>var loadTimeData = {data_: "
                                                   "{errorCode: 'ERR_CONNECTION_REFUSED'}};</script></html>",
                                                   "text/html"));
        server->setResponse("/no-content", LoopbackHttpServer::status(204));
        server->setResponse("/calls.html", LoopbackHttpServer::ok(callingPage(), "text/html"));
        const QString archive = dir->filePath("app.zip");
        ASSERT_TRUE(vennic::testing::MakeZip(dir->path(), archive, "pw",
                                             {{"page.html", kArchivePage}, {"entry.txt", kEntry}, {"calls.html", callingPage()}}));
        for (const char *host : {vennic::testing::kPlainHost, vennic::testing::kSecureHost})
            vennic::InsertResourceFileMap(QString::fromLatin1(host).toStdWString(), archive.toStdWString(), L"pw");
    }
    static void TearDownTestSuite()
    {
        delete server;
        delete secure;
        delete dir;
    }

    void SetUp() override { handler = std::make_shared<ClientHandler>(&delegate); }
    void TearDown() override
    {
        vennic::SetArchiveInterceptionEnabled(true);
        vennic::testing::closeAllPages(handler);
    }

    static QString origin(const char *host) { return QStringLiteral("http://%1:%2").arg(host).arg(server->port()); }
    static QString app(const QString &path) { return origin(vennic::testing::kPlainHost) + path; }

    RefPtr<Browser> openLoaded(const QString &url) { return vennic::testing::openLoadedPage(handler, delegate, url); }
    static QString title(const RefPtr<Browser> &browser)
    {
        return runScript(browser->GetQtPage(), "document.title").toString();
    }
    // Runs script, then waits until window.done is set and answers it.
    static QString result(const RefPtr<Browser> &browser, const QString &script)
    {
        runScript(browser->GetQtPage(), "window.done = undefined; " + script + "; 0");
        QString answer;
        waitUntil([&] {
            answer = runScript(browser->GetQtPage(), "window.done === undefined ? '' : String(window.done)").toString();
            return !answer.isEmpty();
        });
        return answer;
    }

    static QTemporaryDir *dir;
    static LoopbackHttpServer *server;
    static LoopbackHttpServer *secure;  // https, for what only secure pages may do
    vennic::testing::RecordingDelegate delegate;
    RefPtr<ClientHandler> handler;
};

QTemporaryDir *ArchiveTrustTest::dir = nullptr;
LoopbackHttpServer *ArchiveTrustTest::server = nullptr;
LoopbackHttpServer *ArchiveTrustTest::secure = nullptr;

// A network page of an archive host is refused before it shows, so it can give itself no archive
// page's address. The archive's page keeps its standing through its own changes.
TEST_F(ArchiveTrustTest, AnAddressAPageGivesItselfNeverMakesItTheArchives)
{
    const struct {
        const char *what;
        const char *start;
        const char *script;  // sets window.done once it has done its part
        bool archive;
    } cases[] = {
        {"the archive's page", "/page.html", "window.done = 1", true},
        {"its own fragment and pushState", "/page.html",
         "location.hash = '#/x'; history.pushState(null, '', '/elsewhere'); window.done = 1", true},
        {"the network's page", "/net.html", "window.done = 1", false},
        {"pushState to the archive page", "/net.html", "history.pushState(null, '', '/page.html'); window.done = 1",
         false},
        {"replaceState to the archive page", "/net.html",
         "history.replaceState(null, '', '/page.html#/settings'); window.done = 1", false},
        // While the archive page is on its way, the page keeps moving to its address, then stops
        // the load and stays.
        {"pushState while the archive page loads", "/net.html",
         "location.href = '/page.html'; var i = 0; var t = setInterval(function () {"
         " history.pushState(null, '', i % 2 ? '/page.html' : '/net.html?' + i);"
         " if (++i > 30) { clearInterval(t); window.stop(); history.pushState(null, '', '/page.html');"
         " window.done = 1; } }, 1)",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto page = openLoaded(app(c.start));
        ASSERT_TRUE(page);
        if (!c.archive) {
            EXPECT_NE(title(page), "network");
            EXPECT_FALSE(vennic::testing::servedFromArchive(page));
            page->GetHost()->CloseBrowser(true);
            continue;
        }
        ASSERT_EQ(result(page, c.script), "1");
        const bool stillThePage = title(page) == QLatin1String(c.archive ? "archive" : "network");
        EXPECT_EQ(vennic::testing::servedFromArchive(page), c.archive && stillThePage)
            << page->GetMainFrame()->GetURL().toStdString() << " " << title(page).toStdString();
        page->GetHost()->CloseBrowser(true);
    }
}

// The archive's page loses its standing to the next document the network answers, also one
// reached by a redirect, and regains it only with the archive's next answer (also at the same
// address, which brings no address change).
TEST_F(ArchiveTrustTest, TheStandingGoesWithTheNextDocument)
{
    auto page = openLoaded(app("/page.html"));
    ASSERT_TRUE(page);
    EXPECT_TRUE(vennic::testing::servedFromArchive(page));
    for (const char *next : {"/net.html", "/page.html", "/page.html", "/moved"}) {
        SCOPED_TRACE(next);
        const int before = delegate.loadEnds;
        page->GetMainFrame()->LoadURL(app(next));
        ASSERT_TRUE(waitUntil([&] { return delegate.loadEnds > before; }));
        EXPECT_EQ(vennic::testing::servedFromArchive(page), QLatin1String(next) == "/page.html")
            << page->GetMainFrame()->GetURL().toStdString();
    }
}

// A page command belongs to the document that sent it, and the archive's document is the
// client's however the engine's reports come: its address shows long before the relay answers
// its large page, and it calls before the relay has reported its commit. A reload is a new
// document of its own; another site's page at the same path is not the archive's.
TEST_F(ArchiveTrustTest, APageCommandIsJudgedByTheDocumentThatSentItWhateverArrivesFirst)
{
    const struct {
        const char *what;
        QString address;
        bool served;
    } cases[] = {
        {"the archive's page", app("/calls.html"), true},
        {"the archive's page again, at the address it shows", app("/calls.html"), true},
        {"another site's page", origin(vennic::testing::kOtherHost) + "/calls.html", false},
    };
    RefPtr<Browser> page;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = delegate.senders.size();
        if (!page)
            page = vennic::testing::openPage(handler, c.address);
        else
            page->GetMainFrame()->LoadURL(c.address);
        ASSERT_TRUE(waitUntil([&] { return delegate.senders.size() > before; }, 60000));
        EXPECT_EQ(delegate.senders.back().url, c.address);
        EXPECT_EQ(delegate.senders.back().servedFromArchive, c.served);
    }
}

// Should a network document stand on the archive host's origin after all (the first line is
// switched off here), no page of that origin runs a command while it stands: not the archive's
// page it opened, nor the archive's page that frames it. Once it is gone, the archive's pages are
// the client's again.
TEST_F(ArchiveTrustTest, TheSecondLineHoldsWhenANetworkDocumentStandsOnTheOrigin)
{
    QWidget parent;
    parent.resize(400, 300);
    delegate.popupParent = &parent;
    const QString send = QStringLiteral("window[Symbol.for('vennic.pageTransport')].send('2_ping', []); 0");
    const auto lastSender = [&](const std::function<void()> &call) {
        const size_t before = delegate.senders.size();
        call();
        return waitUntil([&] { return delegate.senders.size() > before; }, 60000)
                   ? delegate.senders.back()
                   : vennic::testing::RecordingDelegate::Sender{QString(), true};
    };
    const QString kForeignDocumentLine = QStringLiteral("A document the client did not serve stands on an archive host's origin");
    testsupport::LogCapture log;
    vennic::testing::SetNetworkDocumentRefusal(false);
    {
        SCOPED_TRACE("a network page opens the archive's page and calls through its handle");
        auto opener = openLoaded(app("/net.html"));
        ASSERT_TRUE(opener);
        ASSERT_EQ(title(opener), "network");
        // It stands on the origin once its page's relay has reported it.
        ASSERT_TRUE(waitUntil([&] { return log.text().contains(kForeignDocumentLine); }, 60000)) << log.text().toStdString();
        const auto popupSender = lastSender([&] { runScript(opener->GetQtPage(), "window.w = window.open('/calls.html'); 0"); });
        EXPECT_EQ(popupSender.url, app("/calls.html"));
        EXPECT_FALSE(popupSender.servedFromArchive) << log.text().toStdString();
        auto popup = handler->GetBrowserList().back();
        EXPECT_FALSE(lastSender([&] { runScript(opener->GetQtPage(), "w" + send.mid(6)); }).servedFromArchive);
        opener->GetHost()->CloseBrowser(true);
        ASSERT_TRUE(waitUntil([&] { return handler->GetBrowserList().size() == 1; }));
        // The opener's page goes a moment after its window, and its document with it: the popup's
        // page is the client's again when the client served it. Should its load have reached the
        // network instead (the first line is off here), that page stands as foreign itself.
        auto *popupPage = qobject_cast<PageAdapter *>(popup->GetQtPage());
        ASSERT_TRUE(popupPage);
        const bool popupServed = popupPage->MainDocuments().StandingOf(popupPage->MainDocuments().Newest())
                                 == MainFrameDocuments::Standing::Served;
        EXPECT_EQ(waitUntil([&] { return lastSender([&] { runScript(popup->GetQtPage(), send); }).servedFromArchive; }),
                  popupServed)
            << log.text().toStdString();
        popup->GetHost()->CloseBrowser(true);
        ASSERT_TRUE(waitUntil([&] { return handler->GetBrowserList().empty(); }));
    }
    {
        SCOPED_TRACE("the archive's page frames a network page of its origin");
        auto page = openLoaded(app("/calls.html"));
        ASSERT_TRUE(page);
        EXPECT_TRUE(lastSender([&] { runScript(page->GetQtPage(), send); }).servedFromArchive);
        runScript(page->GetQtPage(), "var f = document.createElement('iframe'); f.src = '/net.html';"
                                     " f.onload = function () { window.framed = 1; }; document.body.appendChild(f); 0");
        ASSERT_TRUE(waitUntil([&] { return runScript(page->GetQtPage(), "window.framed").toInt() == 1; }));
        EXPECT_FALSE(lastSender([&] { runScript(page->GetQtPage(), send); }).servedFromArchive);
        runScript(page->GetQtPage(), "document.querySelector('iframe').remove(); 0");
        EXPECT_TRUE(waitUntil([&] { return lastSender([&] { runScript(page->GetQtPage(), send); }).servedFromArchive; }));
    }
    vennic::testing::SetNetworkDocumentRefusal(true);
    EXPECT_TRUE(log.text().contains(kForeignDocumentLine)) << log.text().toStdString();
}

// Windows that opened one another reach each other's documents of their own origin; on an
// archive host's origin those are only the client's own. The network's page there never shows,
// in the window it starts in or in a popup, and archive pages keep their standing beside pages of
// other origins.
TEST_F(ArchiveTrustTest, APageTheNetworkServedCannotScriptAnArchivePageThroughItsWindows)
{
    QWidget parent;
    parent.resize(400, 300);
    delegate.popupParent = &parent;
    const struct {
        const char *what;
        QString opener;
        QString open;           // opens the popup as window.w
        const char *popupTitle;
        bool reaches;           // the opener's handle reaches the popup's document
        bool openerStanding;
        bool popupStanding;     // also once the opener is gone
    } cases[] = {
        {"the archive page opens an archive page", app("/page.html"), "window.w = window.open('/page.html')",
         "archive", true, true, true},
        {"the archive page opens a blank popup", app("/page.html"),
         "window.w = window.open(''); w.document.title = 'blank'", "blank", true, true, false},  // a blank page is no archive page
        {"another site opens the archive page", origin(vennic::testing::kOtherHost) + "/net.html",
         "window.w = window.open('" + app("/page.html") + "')", "archive", true, false, true},
    };
    {
        SCOPED_TRACE("the network's page, alone and in the archive page's popup");
        auto network = openLoaded(app("/net.html"));
        ASSERT_TRUE(network);
        EXPECT_NE(title(network), "network");
        network->GetHost()->CloseBrowser(true);
        ASSERT_TRUE(waitUntil([&] { return handler->GetBrowserList().empty(); }));
        auto opener = openLoaded(app("/page.html"));
        ASSERT_TRUE(opener);
        runScript(opener->GetQtPage(), "window.w = window.open('/net.html'); 0");
        ASSERT_TRUE(waitUntil([&] { return handler->GetBrowserList().size() == 2; }));
        auto popup = handler->GetBrowserList().back();
        const int loadEnds = delegate.loadEnds;
        ASSERT_TRUE(waitUntil([&] { return delegate.loadEnds > loadEnds && !popup->IsLoading(); }));
        EXPECT_NE(runScript(popup->GetQtPage(), "document.title").toString(), "network");
        EXPECT_TRUE(vennic::testing::servedFromArchive(opener));
        opener->GetHost()->CloseBrowser(true);
        popup->GetHost()->CloseBrowser(true);
        ASSERT_TRUE(waitUntil([&] { return handler->GetBrowserList().empty(); }));
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto opener = openLoaded(c.opener);
        ASSERT_TRUE(opener);
        runScript(opener->GetQtPage(), c.open + "; 0");
        ASSERT_TRUE(waitUntil([&] { return handler->GetBrowserList().size() == 2; }));
        auto popup = handler->GetBrowserList().back();
        ASSERT_TRUE(waitUntil([&] {
            return runScript(popup->GetQtPage(), "document.readyState == 'complete' && document.title").toString()
                   == QLatin1String(c.popupTitle);
        }));
        const bool sameOrigin = !c.opener.startsWith(origin(vennic::testing::kOtherHost));
        if (sameOrigin) {  // what the standing is about: the two script each other
            // A blank popup its opener sends to an archive page is loaded afresh once the
            // popup's relay is ready, which leaves the opener's handle without its document.
            EXPECT_EQ(runScript(opener->GetQtPage(), "w.document.title").toString() == QLatin1String(c.popupTitle),
                      c.reaches);
        }
        EXPECT_EQ(vennic::testing::servedFromArchive(opener), c.openerStanding);
        EXPECT_EQ(vennic::testing::servedFromArchive(popup), c.popupStanding);
        opener->GetHost()->CloseBrowser(true);
        ASSERT_TRUE(waitUntil([&] { return handler->GetBrowserList().size() == 1; }));
        EXPECT_EQ(vennic::testing::servedFromArchive(popup), c.popupStanding);
        popup->GetHost()->CloseBrowser(true);
        ASSERT_TRUE(waitUntil([&] { return handler->GetBrowserList().empty(); }));
    }
}

// No page of an archive host, not even the archive's own, puts a service worker there to answer
// for the archive.
TEST_F(ArchiveTrustTest, AnArchiveHostGetsNoServiceWorker)
{
    ASSERT_TRUE(vennic::testing::g_secureHostTrusted) << "test certificate not made or not trusted";
    auto page = openLoaded(QStringLiteral("https://%1:%2/page.html").arg(vennic::testing::kSecureHost).arg(secure->port()));
    ASSERT_TRUE(page);
    EXPECT_EQ(result(page, "navigator.serviceWorker.register('/sw.js').then(function () { window.done = 'registered'; },"
                           " function (e) { window.done = 'refused'; })"),
              "refused");
    for (const auto &request : secure->requests())
        EXPECT_NE(request.target.toStdString(), "/sw.js");
}

// Frames and workers without an origin of their own, on another site, cannot read an archive
// entry where archives are answered by scheme.
TEST_F(ArchiveTrustTest, OpaqueOriginsCannotReadArchiveEntriesUnderTheArchiveSchemes)
{
    vennic::SetArchiveInterceptionEnabled(false);
    auto reader = openLoaded(origin(vennic::testing::kOtherHost) + "/net.html");
    ASSERT_TRUE(reader);
    const QString entry = app("/entry.txt");
    const QString read = "fetch('" + entry + "').then(function (r) { return r.text(); })"
                         ".then(function (t) { postMessage('read: ' + t, '*'); }, function () { postMessage('refused', '*'); })";
    const QString inFrame = read;
    QString inWorker = read;
    inWorker.replace(", '*')", ")");
    const struct {
        const char *what;
        QString script;
    } cases[] = {
        {"a sandboxed frame", "var f = document.createElement('iframe'); f.sandbox = 'allow-scripts';"
                              " f.srcdoc = '<script>' + " + QString("\"%1\"").arg(QString(inFrame).replace("postMessage(", "parent.postMessage(")) +
                              " + '</scr' + 'ipt>'; document.body.appendChild(f)"},
        {"a data: frame", "var f = document.createElement('iframe'); f.src = 'data:text/html,' + encodeURIComponent("
                          "'<script>' + " + QString("\"%1\"").arg(QString(inFrame).replace("postMessage(", "parent.postMessage(")) +
                          " + '</scr' + 'ipt>'); document.body.appendChild(f)"},
        {"a data: worker", "var w = new Worker('data:text/javascript,' + encodeURIComponent(" +
                           QString("\"%1\"").arg(inWorker) + ")); w.onmessage = function (e) { window.done = e.data; }"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(result(reader, "window.onmessage = function (e) { window.done = e.data; }; " + c.script).toStdString(),
                  "refused");
    }
    // The archive's own page, under the archive scheme, still reads it.
    auto page = openLoaded(app("/page.html"));
    ASSERT_TRUE(page);
    EXPECT_TRUE(vennic::testing::servedFromArchive(page));
    EXPECT_EQ(result(page, "var x = new XMLHttpRequest(); x.open('GET', '/entry.txt');"
                           " x.onload = function () { window.done = x.responseText; };"
                           " x.onerror = function () { window.done = 'error'; }; x.send()").toStdString(),
              kEntry.toStdString());
}

// A page that defines the error page's data and then has a load fail is no error page.
TEST_F(ArchiveTrustTest, APageCannotPassForTheEnginesErrorPage)
{
    auto page = openLoaded(origin(vennic::testing::kOtherHost) + "/fake-error.html");
    ASSERT_TRUE(page);
    runScript(page->GetQtPage(), "location.href = '/no-content'; 0");
    ASSERT_TRUE(waitUntil([&] { return delegate.events.count("loadStart") == 2 && !page->IsLoading(); }));
    // The error check was asked when the load ended; this script's answer comes after its own.
    EXPECT_EQ(title(page), "fake");
    EXPECT_TRUE(delegate.loadErrors.empty()) << delegate.loadErrors.front().code;
}

}  // namespace
