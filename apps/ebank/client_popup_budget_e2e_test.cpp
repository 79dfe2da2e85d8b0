// The real client and a page that opens windows with nobody at the keyboard, whose windows open
// windows in turn: the whole tree gets the windows one page gets, not three in each window.
#include "testsupport/client_page.h"
#include "testsupport/client_process.h"
#include "testsupport/devtools_client.h"
#include "testsupport/loopback_http_server.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>

using testsupport::ClientProcess;
using testsupport::DevToolsClient;
using testsupport::LoopbackHttpServer;

namespace {

TEST(ClientPopupBudgetE2eTest, PopupsOfPopupsGetNoWindowsOfTheirOwn)
{
    LoopbackHttpServer server;
    ClientProcess::User user;
    ASSERT_TRUE(user.writeSettings(server.port()));
    const QString pagePath = QStringLiteral("/opener.html");
    const QString address = QStringLiteral("http://") + ClientProcess::contentNetworkHost() + pagePath;
    ASSERT_TRUE(user.writeDocumentsConfig(QJsonDocument(QJsonObject{{QStringLiteral("address"), address}}).toJson()));
    server.setResponse(pagePath, LoopbackHttpServer::ok("<html><body>opener</body></html>", "text/html"));
    // Opens three windows of its own, down to the third generation: 3 + 9 + 27 if each window
    // had a budget of its own.
    server.setResponse(QStringLiteral("/spawn.html"),
                       LoopbackHttpServer::ok("<html><body><script>"
                                              "var depth=Number(location.search.slice(1))||0;"
                                              "if(depth<3)for(var i=0;i<3;i++)"
                                              "window.open('/spawn.html?'+(depth+1),'','width=300,height=200');"
                                              "window.tried=true;</script></body></html>",
                                              "text/html"));

    ClientProcess::Options options;
    options.contentHostPort = server.port();
    options.remoteDebugging = true;
    ClientProcess client(user, options);
    DevToolsClient::Page opener;
    ASSERT_TRUE(testsupport::waitForClientPage(client, pagePath, opener));
    DevToolsClient devtools(client.devToolsPort());
    // Windows of a host that holds no archive pages: they load at once, with no relay to wait for.
    EXPECT_EQ(devtools.evaluate(opener, QStringLiteral("for(var i=0;i<3;i++)"
                                                       "window.open('%1','','width=300,height=200');'opened'")
                                            .arg(server.url(QStringLiteral("/spawn.html?1")).toString())),
              QJsonValue(QStringLiteral("opened")));

    auto spawned = [&] {
        QList<DevToolsClient::Page> found;
        for (const DevToolsClient::Page &page : devtools.pages()) {
            if (page.url.contains(QStringLiteral("/spawn.html")))
                found << page;
        }
        return found;
    };
    QString seen;
    ASSERT_FALSE(devtools.waitForPage(QStringLiteral("/spawn.html"), &seen).id.isEmpty()) << seen.toStdString();
    // The opener's three, each of which has tried its own window.open calls (refused at once,
    // with nothing left of the budget).
    QList<DevToolsClient::Page> popups;
    ASSERT_TRUE(testsupport::waitWhileRunning(
        [&] {
            popups = spawned();
            int tried = 0;
            for (const DevToolsClient::Page &popup : popups)
                tried += devtools.evaluate(popup, QStringLiteral("window.tried === true")).toBool() ? 1 : 0;
            return tried >= 3;
        },
        client, 60000));
    EXPECT_EQ(spawned().size(), 3) << client.errorText().right(2000).toStdString();

    client.signal(SIGTERM);
    EXPECT_EQ(client.waitForExit(60000), 0);
}

}  // namespace
