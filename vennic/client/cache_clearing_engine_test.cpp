// Clearing the cache with the real engine: a page's next page, whether the client or the page
// starts it while clearing runs, loads once clearing has ended, comes from the network, and
// carries the Referer the page's own navigation would have, as its referrer policy allows. A
// late answer ends only its own clearing.
#include "vennic/archive/resource_file_map.h"
#include "vennic/archive/zip_test_fixture.h"
#include "vennic/relay/archive_interception.h"
#include "vennic/relay/archive_origin_trust.h"
#include "vennic/client/cache_clearing.h"
#include "vennic/relay/archive_origin_test_hosts.h"
#include "vennic/client/browser_host.h"
#include "vennic/client/client_handler.h"
#include "vennic/client/client_handler_test_pages.h"
#include "vennic/client/frame.h"
#include "vennic/client/page_adapter.h"
#include "vennic/client/recording_delegate.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/wait_until.h"
#include "testsupport/web_page.h"

#include <QTemporaryDir>
#include <QWidget>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <gtest/gtest.h>

using namespace vennic;
using testsupport::LoopbackHttpServer;
using testsupport::runScript;
using testsupport::waitUntil;

namespace {

const QByteArray kFreshPath = "/fresh.html";
LoopbackHttpServer *g_server = nullptr;
int g_clearingsEnded = 0;
int g_freshServedAtEnd = -1;  // how often the server had answered kFreshPath when clearing ended

int freshServed()
{
    int count = 0;
    for (const LoopbackHttpServer::Request &request : g_server->requests())
        count += request.target == kFreshPath ? 1 : 0;
    return count;
}

QByteArray lastFreshReferer()
{
    QByteArray referer;
    for (const LoopbackHttpServer::Request &request : g_server->requests()) {
        if (request.target == kFreshPath)
            referer = request.header("Referer");
    }
    return referer;
}

void onClearingEnded()
{
    ++g_clearingsEnded;
    g_freshServedAtEnd = freshServed();
}

TEST(CacheClearingTest, APageStartedWhileClearingRunsLoadsAfterItsEndFromTheNetwork)
{
    LoopbackHttpServer server;
    g_server = &server;
    // Cacheable for an hour: only a cleared cache sends the engine back to the server.
    LoopbackHttpServer::Response fresh = LoopbackHttpServer::ok("<title>fresh</title>", "text/html");
    fresh.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("max-age=3600")));
    server.setResponse(QString::fromLatin1(kFreshPath), fresh);
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("app.zip"));
    ASSERT_TRUE(vennic::testing::MakeZip(dir.path(), archive, "pw", {{"page.html", "<title>archive</title>"}}));
    InsertResourceFileMap(QString::fromLatin1(vennic::testing::kPlainHost).toStdWString(), archive.toStdWString(),
                          L"pw");
    const QString origin = QStringLiteral("http://%1:%2").arg(vennic::testing::kPlainHost).arg(server.port());
    // The host's network page stands for the bank's own beside its home archive: trusted whole.
    SetWholeOriginTrust([](const QUrl &url) { return url.host() == QLatin1String(vennic::testing::kPlainHost); });

    vennic::testing::RecordingDelegate delegate;
    auto handler = std::make_shared<ClientHandler>(&delegate);
    WindowInfo info;
    info.bounds = QRect(0, 0, 640, 480);
    auto browser = BrowserHost::CreateBrowserSync(info, handler, origin + "/page.html", BrowserSettings(), nullptr,
                                                  nullptr);
    QWebEnginePage *page = browser->GetQtPage();
    const auto title = [page](const char *expected) {
        return waitUntil([&] { return page->title() == QLatin1String(expected); });
    };
    ASSERT_TRUE(title("archive"));
    // The archive page runs interception: its companion carries the clearing.
    ASSERT_EQ(static_cast<PageAdapter *>(page)->archiveInterception()->state(), ArchiveInterception::State::Active);
    browser->GetMainFrame()->LoadURL(origin + kFreshPath);
    ASSERT_TRUE(title("fresh"));
    ASSERT_EQ(freshServed(), 1);

    // Round by round, from the archive page: the client's own load, the page's script's, a link's.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        browser->GetMainFrame()->LoadURL(origin + "/page.html");
        ASSERT_TRUE(title("archive"));
        const int served = freshServed();
        const int ended = g_clearingsEnded;
        browser->GetMainFrame()->ClearCache(0, &onClearingEnded);
        const bool byClient = round % 3 == 0;
        if (byClient)
            browser->GetMainFrame()->LoadURL(origin + kFreshPath);
        else if (round % 3 == 1)
            page->runJavaScript(QStringLiteral("location.href = '%1'").arg(QString::fromLatin1(kFreshPath)));
        else
            page->runJavaScript(QStringLiteral("document.body.innerHTML = '<a href=%1>next</a>';"
                                               " document.querySelector('a').click()")
                                    .arg(QString::fromLatin1(kFreshPath)));
        ASSERT_TRUE(title("fresh")) << "the page stayed at " << page->url().toString().toStdString();
        ASSERT_EQ(g_clearingsEnded, ended + 1);
        EXPECT_EQ(g_freshServedAtEnd, served) << "the next page was asked for before clearing ended";
        EXPECT_EQ(freshServed(), served + 1) << "the next page came from the cache";
        // The page's own navigation keeps its Referer; the client's own load has none.
        EXPECT_EQ(lastFreshReferer().toStdString(), byClient ? std::string() : QString(origin + "/page.html").toStdString());
    }
    // Waiting is no failure: the application hears of no load error.
    EXPECT_TRUE(delegate.loadErrors.empty());

    browser->GetHost()->CloseBrowser(true);
    waitUntil([&] { return handler->GetBrowserList().empty(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    handler->DetachDelegate();
    g_server = nullptr;
}

// A navigation held while clearing runs goes out afterwards with the Referer the engine gives
// the same navigation when nothing holds it: what the page's referrer policy (a header, a meta
// element, the engine's default without either) allows, whether the page or a window it opened
// navigates. The client's own load sends none.
TEST(CacheClearingTest, AHeldNavigationSendsWhatItsPagesReferrerPolicyAllows)
{
    LoopbackHttpServer server;
    const QString origin = QStringLiteral("http://%1:%2").arg(vennic::testing::kOtherHost).arg(server.port());
    const QString elsewhere = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    server.setResponse(QStringLiteral("/next.html"), LoopbackHttpServer::ok("<title>next</title>", "text/html"));
    enum How { Link, Popup, Client };
    struct Case {
        const char *name;
        const char *header;  // Referrer-Policy of the page; null: none
        const char *meta;    // <meta name=referrer> of the page; null: none
        bool crossOrigin;    // the next page is of another origin
        How how;
        const char *referer;  // what the policy gives, after the origin ("" none); null: the engine's default
    };
    const Case cases[] = {
        {"default, same origin", nullptr, nullptr, false, Link, nullptr},
        {"default, another origin", nullptr, nullptr, true, Link, nullptr},
        {"no-referrer header: none", "no-referrer", nullptr, false, Link, ""},
        {"no-referrer meta: none", nullptr, "no-referrer", false, Link, ""},
        {"origin: the origin, also on its own origin", "origin", nullptr, false, Link, "/"},
        {"strict-origin-when-cross-origin, another origin: the origin", "strict-origin-when-cross-origin", nullptr,
         true, Link, "/"},
        {"same-origin, another origin: none", "same-origin", nullptr, true, Link, ""},
        {"a window the page opens", nullptr, nullptr, true, Popup, nullptr},
        {"a window a no-referrer page opens: none", "no-referrer", nullptr, true, Popup, ""},
        {"the client's own load: none", nullptr, nullptr, false, Client, ""},
    };
    vennic::testing::RecordingDelegate delegate;
    QWidget popupHost;
    delegate.popupParent = &popupHost;
    auto handler = std::make_shared<ClientHandler>(&delegate);
    // A held navigation ends as a load that did not go through (the new window's, for a popup).
    int refused = 0;
    const auto countRefusals = [&refused](QWebEnginePage *page) {
        QObject::connect(page, &QWebEnginePage::loadFinished, page, [&refused](bool ok) { refused += ok ? 0 : 1; });
    };
    int round = 0;
    // The Referer of the case's navigation to a next page, held by a clearing or not; null
    // when the next page was not asked for.
    const auto refererOf = [&](const Case &c, bool held) {
        const QString tag = QString::number(++round);
        LoopbackHttpServer::Response page = LoopbackHttpServer::ok(
            QByteArray("<html><head>")
                + (c.meta ? QByteArray("<meta name=referrer content=") + c.meta + ">" : QByteArray())
                + "</head><body>page</body></html>",
            "text/html");
        if (c.header)
            page.headers.append(qMakePair(QByteArray("Referrer-Policy"), QByteArray(c.header)));
        server.setResponse(QStringLiteral("/page"), page);
        const QString pageUrl = origin + QStringLiteral("/page?") + (c.header ? c.header : "default");
        const QString next = (c.crossOrigin ? elsewhere : origin) + QStringLiteral("/next.html?") + tag;
        const QByteArray nextTarget = "/next.html?" + tag.toLatin1();
        const auto nextReferer = [&] {
            for (const LoopbackHttpServer::Request &request : server.requests()) {
                if (request.target == nextTarget)
                    return request.header("Referer").isNull() ? QByteArray("") : request.header("Referer");
            }
            return QByteArray();
        };

        // A page of its own each time: the windows a page may open without its user are few.
        auto browser = vennic::testing::openLoadedPage(handler, delegate, pageUrl);
        if (!browser) {
            ADD_FAILURE() << "the page did not load";
            return QByteArray();
        }
        QWebEnginePage *qtPage = browser->GetQtPage();
        countRefusals(qtPage);
        std::vector<CacheClearing::Answer> asked;
        if (held)
            CacheClearing::Start(qtPage->profile(), [&asked](CacheClearing::Answer answer) { asked.push_back(answer); },
                                 600000, nullptr);
        const int refusedBefore = refused;
        switch (c.how) {
        case Link:
            runScript(qtPage, QStringLiteral("var a=document.createElement('a');a.href='%1';"
                                             "document.body.appendChild(a);a.click();0").arg(next));
            break;
        case Popup:
            runScript(qtPage, QStringLiteral("window.open('%1');0").arg(next));
            EXPECT_TRUE(waitUntil([&] { return handler->GetBrowserList().size() == 2; }));
            if (handler->GetBrowserList().size() != 2)
                break;
            countRefusals(handler->GetBrowserList().back()->GetQtPage());
            break;
        case Client:
            browser->GetMainFrame()->LoadURL(next);
            break;
        }
        if (held) {
            EXPECT_TRUE(c.how == Client || waitUntil([&] { return refused > refusedBefore; })) << "not held";
            EXPECT_TRUE(nextReferer().isNull()) << "the next page was asked for while clearing ran";
            if (!asked.empty())
                asked[0](QString());
        }
        waitUntil([&] { return !nextReferer().isNull(); });
        for (const auto &page : std::vector<RefPtr<Browser>>(handler->GetBrowserList()))
            page->GetHost()->CloseBrowser(true);
        waitUntil([&] { return handler->GetBrowserList().empty(); });
        return nextReferer();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // What the policy names, or what the engine sends when nothing holds the navigation.
        QByteArray expected = c.referer && *c.referer ? (origin + c.referer).toUtf8() : QByteArray("");
        if (!c.referer) {
            expected = refererOf(c, false);
            ASSERT_FALSE(expected.isNull()) << "the next page was not asked for";
        }
        EXPECT_EQ(refererOf(c, true).toStdString(), expected.toStdString());
    }
    vennic::testing::closeAllPages(handler);
}

// The engine's answer can come after the deadline has ended its clearing, while a newer one
// runs: that one goes on waiting for its own answer.
TEST(CacheClearingTest, ALateAnswerEndsOnlyItsOwnClearing)
{
    QWebEngineProfile profile;
    std::vector<CacheClearing::Answer> asked;
    const auto ask = [&asked](CacheClearing::Answer answer) { asked.push_back(std::move(answer)); };
    int firstEnded = 0;
    int secondEnded = 0;
    CacheClearing::Start(&profile, ask, 1, [&] { ++firstEnded; });
    ASSERT_TRUE(waitUntil([&] { return firstEnded == 1; })) << "the deadline did not end the first clearing";
    CacheClearing::Start(&profile, ask, 600000, [&] { ++secondEnded; });
    ASSERT_EQ(asked.size(), 2u);
    ASSERT_TRUE(CacheClearing::Running(&profile));

    asked[0](QString());
    EXPECT_TRUE(CacheClearing::Running(&profile)) << "the first clearing's answer ended the second";
    asked[1](QString());
    EXPECT_FALSE(CacheClearing::Running(&profile));
    EXPECT_TRUE(waitUntil([&] { return secondEnded == 1; }));
    EXPECT_EQ(firstEnded, 1);
}

// A quit waits for clearing to end before it closes its pages: asked of a page that has already
// gone, clearing has nothing to do and ends all the same, so the quit goes on.
TEST(CacheClearingTest, ClearingAskedOfAPageThatHasGoneEnds)
{
    vennic::testing::RecordingDelegate delegate;
    auto handler = std::make_shared<ClientHandler>(&delegate);
    auto window = std::make_unique<QWidget>();
    WindowInfo info;
    info.parent_view = window.get();
    auto browser = BrowserHost::CreateBrowserSync(info, handler, QStringLiteral("about:blank"), BrowserSettings(),
                                                  nullptr, nullptr);
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(browser->GetMainFrame()->IsValid());

    int ended = 0;
    browser->GetMainFrame()->ClearCache(4096, [&ended] { ++ended; });
    EXPECT_EQ(ended, 0) << "ended inside the call, before its caller went on";
    EXPECT_TRUE(waitUntil([&] { return ended == 1; }));
    handler->DetachDelegate();
}

}  // namespace
