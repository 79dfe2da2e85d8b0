// Clearing the cache with the real engine: a page's next page, whether the client or the page
// starts it while clearing runs, loads once clearing has ended, comes from the network, and
// carries the Referer the page's own navigation would have. A late answer ends only its own
// clearing.
#include "vennic/archive/resource_file_map.h"
#include "vennic/archive/zip_test_fixture.h"
#include "vennic/relay/archive_interception.h"
#include "vennic/relay/archive_origin_trust.h"
#include "vennic/client/cache_clearing.h"
#include "vennic/relay/archive_origin_test_hosts.h"
#include "vennic/client/browser_host.h"
#include "vennic/client/client_handler.h"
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
