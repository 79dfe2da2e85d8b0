// The real client on a display: quitting through the close flow with "cacheFlag" set empties
// the browser cache, so a resource cached before the quit is fetched afresh after the next
// start; without it, the cache outlives a restart.
#include "testsupport/client_page.h"
#include "testsupport/client_process.h"
#include "testsupport/devtools_client.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/x11_desktop.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

using testsupport::ClientProcess;
using testsupport::DevToolsClient;
using testsupport::LoopbackHttpServer;
using testsupport::waitWhileRunning;
using testsupport::X11Desktop;

namespace {

const QString kPagePath = QStringLiteral("/halvor/dist/index.html");
const QByteArray kCachedPath = "/cached.txt";

int cachedServed(const LoopbackHttpServer &server)
{
    int count = 0;
    for (const LoopbackHttpServer::Request &request : server.requests())
        count += request.target == kCachedPath ? 1 : 0;
    return count;
}

class CacheClearingQuitX11E2eTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!desktop.start())
            GTEST_SKIP() << desktop.whyNotStarted().toStdString();
        ASSERT_TRUE(server.isListening());
        ASSERT_TRUE(user.writeSettings(server.port()));
        const QString address = QStringLiteral("http://") + ClientProcess::contentNetworkHost() + kPagePath;
        ASSERT_TRUE(user.writeDocumentsConfig(QJsonDocument(QJsonObject{{QStringLiteral("address"), address}}).toJson()));
        // Cacheable for an hour: only an emptied cache sends the engine back to the server.
        LoopbackHttpServer::Response cached = LoopbackHttpServer::ok("cached", "text/plain");
        cached.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("max-age=3600")));
        server.setResponse(QString::fromLatin1(kCachedPath), cached);
    }

    // Starts the client, has its page fetch the resource, and quits through the close flow as a
    // user does, answering its questions with Enter. Empty when all went so, else what failed.
    std::string fetchAndQuit(int fetches)
    {
        ClientProcess::Options options;
        options.x11Display = desktop.display();
        options.contentHostPort = server.port();
        options.remoteDebugging = true;
        ClientProcess client(user, options);
        DevToolsClient::Page page;
        if (!testsupport::waitForClientPage(client, kPagePath, page))
            return "the page did not come: " + client.errorText().right(3000).toStdString();
        DevToolsClient devtools(client.devToolsPort());
        const QString ready =
            QStringLiteral("location.pathname == '%1' && document.readyState == 'complete' && typeof hvClient")
                .arg(kPagePath);
        if (devtools.waitForValue(page, ready, QStringLiteral("object")) != QJsonValue(QStringLiteral("object")))
            return "the page has no hvClient";
        for (int i = 0; i < fetches; ++i) {
            devtools.evaluate(page, QStringLiteral("window.fetched = null; fetch('%1').then(r => r.text())"
                                                   ".then(t => { window.fetched = t; }); 0")
                                        .arg(QString::fromLatin1(kCachedPath)));
            if (devtools.waitForValue(page, QStringLiteral("window.fetched"), QStringLiteral("cached"))
                != QJsonValue(QStringLiteral("cached")))
                return "the resource did not come";
        }

        // The page's own close command asks, and the main window's close asks once more. Each
        // question is answered with Enter until the client has ended: a box just come up may not
        // take the key yet, so it is pressed again while a question is up.
        devtools.evaluate(page, QStringLiteral("hvClient.closeClient(); 0"));
        const qint64 pid = client.process().processId();
        int presses = 0;
        waitWhileRunning(
            [&] {
                const quint32 active = desktop.activeWindow();
                if (active && desktop.processOf(active) == pid && desktop.title(active) == QStringLiteral("温馨提示")) {
                    if (presses == 0)
                        desktop.keepScreen("cache-quit-question");
                    presses += desktop.pressKey(active, QStringLiteral("Return")) ? 1 : 0;
                }
                return false;
            },
            client, 90000);
        if (client.running())
            return "the client did not quit after " + std::to_string(presses) + " answers";
        const int exit = client.waitForExit(10000);
        if (exit != 0)
            return "the client ended with " + std::to_string(exit) + ": " + client.errorText().right(1500).toStdString();
        return std::string();
    }

    X11Desktop desktop;
    LoopbackHttpServer server;
    ClientProcess::User user;
};

TEST_F(CacheClearingQuitX11E2eTest, QuittingWithTheFlagEmptiesTheCache)
{
    // Cached: the second fetch stays in the client.
    ASSERT_EQ(fetchAndQuit(2), "");
    ASSERT_EQ(cachedServed(server), 1);
    // Without the flag the cache outlives the restart.
    ASSERT_EQ(fetchAndQuit(1), "");
    ASSERT_EQ(cachedServed(server), 1) << "the cache did not outlive a restart";

    const QString settings = user.home() + QStringLiteral("/.cache/halvor/DorvanClient/data/profile.ini");
    QSettings(settings, QSettings::IniFormat).setValue(QStringLiteral("General/cacheFlag"), 1);
    ASSERT_EQ(fetchAndQuit(1), "");
    ASSERT_EQ(cachedServed(server), 1) << "the cache was emptied before the quit";
    ASSERT_EQ(fetchAndQuit(1), "");
    EXPECT_EQ(cachedServed(server), 2) << "the resource came from the cache after a quit that was to empty it";
}

}  // namespace
