// The real client on a real X display with a window manager: the dialogs a page asked without
// waiting for them go when the page moves on, and those of a frame that asks many go with the
// frame; neither refuses a dialog of the page after it or around it.
#include "testsupport/client_page.h"
#include "testsupport/client_process.h"
#include "testsupport/devtools_client.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/x11_desktop.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <csignal>

using testsupport::ClientProcess;
using testsupport::DevToolsClient;
using testsupport::LoopbackHttpServer;
using testsupport::waitWhileRunning;
using testsupport::X11Desktop;

namespace {

// Asks 20 prompts at once without waiting for any of them.
const QByteArray kFlood = "<html><body><script>for(var i=0;i<20;i++){var r=new XMLHttpRequest();"
                          "r.open('GET','hvdialog:prompt?message='+encodeURIComponent('第'+i+'个问题')+'&default=');"
                          "r.send();}</script></body></html>";

class PageDialogsX11E2eTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!desktop.start())
            GTEST_SKIP() << desktop.whyNotStarted().toStdString();
        server.setResponse(QStringLiteral("/flood.html"), LoopbackHttpServer::ok(kFlood, "text/html; charset=utf-8"));
        server.setResponse(QStringLiteral("/bank.html"),
                           LoopbackHttpServer::ok("<html><head><title>网银</title></head><body>网银</body></html>",
                                                  "text/html; charset=utf-8"));
        ASSERT_TRUE(user.writeSettings(server.port()));
        const QJsonObject config{{QStringLiteral("address"), server.url(QStringLiteral("/flood.html")).toString()}};
        ASSERT_TRUE(user.writeDocumentsConfig(QJsonDocument(config).toJson()));
        ClientProcess::Options options;
        options.x11Display = desktop.display();
        options.contentHostPort = server.port();
        options.otherSiteHosts = QStringList{QStringLiteral("frames.test")};
        options.remoteDebugging = true;
        client.reset(new ClientProcess(user, options));
        ASSERT_TRUE(testsupport::waitForClientPage(*client, QStringLiteral("/flood.html"), page));
        devtools.reset(new DevToolsClient(client->devToolsPort()));
    }

    qint64 pid() const { return client->process().processId(); }
    // The client's viewable windows.
    QList<quint32> viewable() const
    {
        QList<quint32> shown;
        for (quint32 window : desktop.windowsOfProcess(pid())) {
            if (desktop.isViewable(window))
                shown << window;
        }
        return shown;
    }
    // The client's windows and the active one, for a failure message.
    std::string windowsSeen() const
    {
        QString seen = QStringLiteral("active: ") + desktop.title(desktop.activeWindow()) + QStringLiteral("; windows:");
        for (quint32 window : desktop.windowsOfProcess(pid()))
            seen += QStringLiteral(" [") + desktop.title(window) + (desktop.isViewable(window) ? "" : " hidden") + "]";
        return seen.toStdString();
    }
    // The client's active window once it is a box of a page of origin that is not among
    // earlier; 0 when none comes.
    quint32 boxOf(const QString &origin, const QSet<quint32> &earlier = {}) const
    {
        quint32 box = 0;
        waitWhileRunning(
            [&] {
                const quint32 active = desktop.activeWindow();
                const QString title = desktop.title(active);
                const bool ofOrigin = title == origin || title == origin + QLatin1Char('/');
                box = active && desktop.processOf(active) == pid() && ofOrigin && !earlier.contains(active) ? active : 0;
                return box != 0;
            },
            *client, 30000);
        return box;
    }
    QJsonValue evaluate(const QString &expression) { return devtools->evaluate(page, expression); }

    X11Desktop desktop;
    LoopbackHttpServer server;
    ClientProcess::User user;
    std::unique_ptr<ClientProcess> client;
    std::unique_ptr<DevToolsClient> devtools;
    DevToolsClient::Page page;
};

TEST_F(PageDialogsX11E2eTest, APagesDialogsGoWithItAndNeverRefuseThoseAfterOrAroundIt)
{
    const QString pageOrigin = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    const QString frameOrigin = QStringLiteral("http://frames.test:%1").arg(server.port());

    // The first of the page's 20 prompts is up; the page goes on to the bank's page.
    const quint32 flooded = boxOf(pageOrigin);
    ASSERT_NE(flooded, 0u) << windowsSeen();
    desktop.keepScreen("dialogs-flood-prompt");
    const QList<quint32> beforeBoxes = viewable();
    EXPECT_EQ(evaluate(QStringLiteral("location.href='/bank.html';'going'")), QJsonValue(QStringLiteral("going")));
    ASSERT_EQ(devtools->waitForValue(page, QStringLiteral("document.title"), QStringLiteral("网银")),
              QJsonValue(QStringLiteral("网银")));
    // Its box goes, and none of its other prompts comes up.
    EXPECT_TRUE(waitWhileRunning([&] { return !desktop.isViewable(flooded); }, *client, 20000)) << windowsSeen();
    EXPECT_EQ(viewable().size(), beforeBoxes.size() - 1) << windowsSeen();
    desktop.keepScreen("dialogs-flood-page-left");

    // The bank's page asks and is asked, not refused: Return takes the box's Yes.
    EXPECT_EQ(evaluate(QStringLiteral("setTimeout(function(){window.answer=confirm('确认转账?');},0);'asked'")),
              QJsonValue(QStringLiteral("asked")));
    const quint32 confirmBox = boxOf(pageOrigin, {flooded});
    ASSERT_NE(confirmBox, 0u) << windowsSeen() << " " << evaluate(QStringLiteral("String(window.answer)")).toString().toStdString();
    desktop.keepScreen("dialogs-bank-confirm");
    ASSERT_TRUE(desktop.pressKey(confirmBox, QStringLiteral("Return")));
    EXPECT_EQ(devtools->waitForValue(page, QStringLiteral("window.answer"), QJsonValue(true)), QJsonValue(true));

    // A frame of another site asks 20 prompts: removed, it takes its box with it.
    const QString addFrame = QStringLiteral("var f=document.createElement('iframe');f.src='%1/flood.html';"
                                            "document.body.appendChild(f);'added'")
                                 .arg(frameOrigin);
    EXPECT_EQ(evaluate(addFrame), QJsonValue(QStringLiteral("added")));
    const quint32 frameBox = boxOf(frameOrigin);
    ASSERT_NE(frameBox, 0u) << windowsSeen();
    desktop.keepScreen("dialogs-frame-prompt");
    EXPECT_EQ(evaluate(QStringLiteral("document.querySelector('iframe').remove();'removed'")),
              QJsonValue(QStringLiteral("removed")));
    EXPECT_TRUE(waitWhileRunning([&] { return !desktop.isViewable(frameBox); }, *client, 20000)) << windowsSeen();
    EXPECT_EQ(viewable().size(), beforeBoxes.size() - 1) << windowsSeen();

    // Again, and now the page asks while the frame's prompts wait: its confirm waits behind them
    // (the page waits for it), and comes up once the user has dismissed theirs.
    EXPECT_EQ(evaluate(addFrame), QJsonValue(QStringLiteral("added")));
    QSet<quint32> seen{frameBox};
    quint32 shown = boxOf(frameOrigin, seen);
    ASSERT_NE(shown, 0u) << windowsSeen();
    EXPECT_EQ(evaluate(QStringLiteral("setTimeout(function(){window.again=confirm('再次确认?');},0);'asked'")),
              QJsonValue(QStringLiteral("asked")));
    quint32 pageBox = 0;
    for (int dismissed = 0; dismissed < 25 && !pageBox; ++dismissed) {
        seen << shown;
        ASSERT_TRUE(desktop.pressKey(shown, QStringLiteral("Escape"))) << windowsSeen();
        ASSERT_TRUE(waitWhileRunning([&] { return !desktop.isViewable(shown); }, *client, 20000)) << windowsSeen();
        // The next box: the frame's, or at last the page's.
        waitWhileRunning(
            [&] {
                const quint32 active = desktop.activeWindow();
                if (!active || seen.contains(active) || desktop.processOf(active) != pid())
                    return false;
                const QString title = desktop.title(active);
                if (title.startsWith(pageOrigin))
                    pageBox = active;
                else if (title.startsWith(frameOrigin))
                    shown = active;
                else
                    return false;
                return true;
            },
            *client, 30000);
    }
    ASSERT_NE(pageBox, 0u) << windowsSeen();
    desktop.keepScreen("dialogs-confirm-after-frame");
    ASSERT_TRUE(desktop.pressKey(pageBox, QStringLiteral("Return")));
    EXPECT_EQ(devtools->waitForValue(page, QStringLiteral("window.again"), QJsonValue(true)), QJsonValue(true));

    client->signal(SIGTERM);
    EXPECT_EQ(client->waitForExit(60000), 0);
}

}  // namespace
