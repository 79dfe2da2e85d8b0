// The real client and a hostile page of the content host, served from the network as an attacker
// on the same network would serve it: whatever address the page gives itself, its page calls go
// unanswered, while the shipped archive's own page is answered.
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
using testsupport::waitForClientPage;

namespace {

const QByteArray kHostilePage = "<html><head><title>hostile</title></head><body>hostile</body></html>";

// Sets up a user whose client opens firstPath of the content host, which observer serves
// (the hostile page at /hostile.html), with the engine's debugging port for the test.
::testing::AssertionResult startOnContentHost(LoopbackHttpServer &observer, ClientProcess::User &user,
                                              ClientProcess::Options &options, const char *firstPath)
{
    observer.setResponse(QStringLiteral("/hostile.html"), LoopbackHttpServer::ok(kHostilePage, "text/html"));
    const QString firstAddress =
        QStringLiteral("http://") + ClientProcess::contentNetworkHost() + QLatin1String(firstPath);
    if (!user.writeSettings(observer.port())
        || !user.writeDocumentsConfig(QJsonDocument(QJsonObject{{QStringLiteral("address"), firstAddress}}).toJson()))
        return ::testing::AssertionFailure() << "the user's settings could not be written";
    options.contentHostPort = observer.port();
    options.remoteDebugging = true;
    return ::testing::AssertionSuccess();
}

// Waits until the client has written that it refused the page command (it writes so when the
// call arrives), or has ended, or a minute has passed.
bool waitForRefusal(ClientProcess &client, const char *command)
{
    const auto refused = [&] {
        for (const QString &line : client.errorText().split(QLatin1Char('\n'))) {
            if (line.contains(QStringLiteral("Page command refused")) && line.contains(QLatin1String(command)))
                return true;
        }
        return false;
    };
    for (int i = 0; i < 600 && !refused() && client.running(); ++i)
        ClientProcess::spin(100);
    return refused();
}

TEST(ClientTrustE2eTest, APageTheNetworkServedStaysRefusedWhateverAddressItGivesItself)
{
    const struct {
        const char *what;
        const char *firstPath;
        const char *move;  // what the page does before it calls
        bool answered;
    } cases[] = {
        {"the archive's own page", "/halvor/dist/index.html", "0", true},
        {"pushState to a built-in page", "/hostile.html", "history.pushState(null, '', '/halvor/dist/settings.html')",
         false},
        {"replaceState to the archive's index", "/hostile.html",
         "history.replaceState(null, '', '/halvor/dist/index.html#/home')", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer observer;
        ClientProcess::User user;
        ClientProcess::Options options;
        ASSERT_TRUE(startOnContentHost(observer, user, options, c.firstPath));
        ClientProcess client(user, options);
        DevToolsClient::Page page;
        ASSERT_TRUE(waitForClientPage(client, QString::fromLatin1(c.firstPath), page));
        DevToolsClient devtools(client.devToolsPort());
        ASSERT_EQ(devtools.waitForValue(page, QStringLiteral("document.readyState == 'complete' && typeof hvClient"),
                                        QStringLiteral("object")),
                  QJsonValue(QStringLiteral("object")));

        devtools.evaluate(page, QString::fromLatin1(c.move) + QStringLiteral("; window.__answer = null;"
                                                                             " hvClient.getUUID().then(v => { window.__answer = v; }); 0"));
        if (c.answered) {
            EXPECT_EQ(devtools.waitForValue(page, QStringLiteral("String(window.__answer).length"), 32),
                      QJsonValue(32));
        } else {
            // The refusal is written when the call arrives; the page never hears back.
            EXPECT_TRUE(waitForRefusal(client, "getUUID")) << client.errorText().right(2000).toStdString();
            EXPECT_EQ(devtools.evaluate(page, QStringLiteral("window.__answer")), QJsonValue(QJsonValue::Null));
        }
        client.signal(SIGTERM);
        EXPECT_EQ(client.waitForExit(60000), 0);
    }
}

// A page the network served on the content host opens a built-in page in a window of its own
// and calls a command through the window's handle: the built-in page could be scripted by it,
// so the call goes unanswered.
TEST(ClientTrustE2eTest, APageTheNetworkServedCannotCallThroughABuiltInPageItOpened)
{
    const struct {
        const char *what;
        const char *open;  // opens the built-in page as window.w
        bool reaches;      // the handle reaches the built-in page's document
    } cases[] = {
        {"opened there", "window.w = window.open('/halvor/dist/settings.html')", true},
        // The client loads the built-in page afresh once the window's relay is ready, which
        // leaves the opener's handle without it: the call cannot even be made.
        {"a blank window sent there", "window.w = window.open(''); w.location.href = '/halvor/dist/settings.html'",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer observer;
        ClientProcess::User user;
        ClientProcess::Options options;
        ASSERT_TRUE(startOnContentHost(observer, user, options, "/hostile.html"));
        ClientProcess client(user, options);
        DevToolsClient::Page page;
        ASSERT_TRUE(waitForClientPage(client, QStringLiteral("/hostile.html"), page));
        DevToolsClient devtools(client.devToolsPort());
        ASSERT_EQ(devtools.waitForValue(page, QStringLiteral("document.readyState == 'complete' && typeof hvClient"),
                                        QStringLiteral("object")),
                  QJsonValue(QStringLiteral("object")));

        devtools.evaluate(page, QStringLiteral("window.__answer = null; ") + QLatin1String(c.open) + QStringLiteral("; 0"));
        if (!c.reaches) {
            DevToolsClient::Page builtIn;
            ASSERT_TRUE(waitForClientPage(client, QStringLiteral("/halvor/dist/settings.html"), builtIn));
            devtools.evaluate(page, QStringLiteral("try { w.hvClient.getUUID().then(v => { window.__answer = v; }); }"
                                                   " catch (e) {} 0"));
            ClientProcess::spin(3000);
            EXPECT_EQ(devtools.evaluate(page, QStringLiteral("window.__answer")), QJsonValue(QJsonValue::Null));
            EXPECT_FALSE(client.errorText().contains(QStringLiteral("getUUID")));
            client.signal(SIGTERM);
            EXPECT_EQ(client.waitForExit(60000), 0);
            continue;
        }
        ASSERT_EQ(devtools.waitForValue(page,
                                        QStringLiteral("!!w && w.location.pathname == '/halvor/dist/settings.html'"
                                                       " && w.document.readyState == 'complete' && typeof w.hvClient"),
                                        QStringLiteral("object")),
                  QJsonValue(QStringLiteral("object")));
        devtools.evaluate(page, QStringLiteral("w.hvClient.getUUID().then(v => { window.__answer = v; }); 0"));
        EXPECT_TRUE(waitForRefusal(client, "getUUID")) << client.errorText().right(2000).toStdString();
        EXPECT_EQ(devtools.evaluate(page, QStringLiteral("window.__answer")), QJsonValue(QJsonValue::Null));
        client.signal(SIGTERM);
        EXPECT_EQ(client.waitForExit(60000), 0);
    }
}

}  // namespace
