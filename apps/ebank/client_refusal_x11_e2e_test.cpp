// The client's refusal page as a person sees it, in the window and in a frame: in the client's
// own words, the page was blocked to protect them; nothing offers to load it again, and in a
// window that had a page before, 返回 leads back to it.
#include "testsupport/client_page.h"
#include "testsupport/client_process.h"
#include "testsupport/devtools_client.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/x11_desktop.h"

#include <QColor>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>

using testsupport::ClientProcess;
using testsupport::DevToolsClient;
using testsupport::LoopbackHttpServer;
using testsupport::waitWhileRunning;
using testsupport::X11Desktop;

namespace {

const char kOtherSite[] = "evil.test";
const char kRefusalTitle[] = "页面已被拦截";

// Pixels of the refusal page's heading colour (#b01e2d, the client's red) below the windows'
// title bars (whose icon is red too); the other site's page has none.
int redPixels(const QImage &image)
{
    int count = 0;
    for (int y = image.height() / 5; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 150 && c.green() < 70 && c.blue() < 80 ? 1 : 0;
        }
    }
    return count;
}

TEST(RefusalPageX11E2eTest, AWindowAndAFrameShowTheRefusalPage)
{
    X11Desktop desktop;
    if (!desktop.start())
        GTEST_SKIP() << desktop.whyNotStarted().toStdString();
    LoopbackHttpServer observer;
    ASSERT_TRUE(observer.isListening());
    observer.setResponse(QStringLiteral("/entry.html"),
                         LoopbackHttpServer::ok("<html><head><title>entry</title></head><body style=\"background:#dde\">"
                                                "<h3>another site</h3></body></html>",
                                                "text/html"));
    observer.setResponse(QStringLiteral("/hostile.html"),
                         LoopbackHttpServer::ok("<html><head><title>hostile</title></head><body>hostile</body></html>",
                                                "text/html"));
    const QString hostile = QStringLiteral("http://") + ClientProcess::contentNetworkHost() + QStringLiteral("/hostile.html");
    const QString entry = QStringLiteral("http://") + QLatin1String(kOtherSite) + QStringLiteral("/entry.html");
    ClientProcess::User user;
    ASSERT_TRUE(user.writeSettings(observer.port()));
    ASSERT_TRUE(user.writeDocumentsConfig(QJsonDocument(QJsonObject{{QStringLiteral("address"), entry}}).toJson()));
    ClientProcess::Options options;
    options.x11Display = desktop.display();
    options.contentHostPort = observer.port();
    options.otherSiteHosts = QStringList{QLatin1String(kOtherSite)};
    options.remoteDebugging = true;
    ClientProcess client(user, options);
    DevToolsClient::Page page;
    ASSERT_TRUE(testsupport::waitForClientPage(client, QStringLiteral("/entry.html"), page));
    DevToolsClient devtools(client.devToolsPort());
    const QString title = QStringLiteral("document.readyState == 'complete' && document.title");
    ASSERT_EQ(devtools.waitForValue(page, title, QStringLiteral("entry")), QJsonValue(QStringLiteral("entry")));

    // In the window, in the place of the refused page.
    devtools.evaluate(page, QStringLiteral("location.href = '%1'; 0").arg(hostile));
    ASSERT_EQ(devtools.waitForValue(page, title, QString::fromUtf8(kRefusalTitle)),
              QJsonValue(QString::fromUtf8(kRefusalTitle)));
    const QString text = devtools.evaluate(page, QStringLiteral("document.body.innerText")).toString();
    EXPECT_TRUE(text.contains(QStringLiteral("为保护您的账户安全"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("网络连接"))) << "it does not blame the network";
    EXPECT_EQ(devtools.evaluate(page, QStringLiteral("document.querySelectorAll('button, a').length")), QJsonValue(1))
        << "nothing but the way back";
    EXPECT_EQ(devtools.evaluate(page, QStringLiteral("document.getElementById('back').hidden")), QJsonValue(false));
    ClientProcess::spin(500);  // painted
    desktop.keepScreen("refusal-page-window");
    devtools.evaluate(page, QStringLiteral("document.getElementById('back').click(); 0"));
    ASSERT_EQ(devtools.waitForValue(page, title, QStringLiteral("entry")), QJsonValue(QStringLiteral("entry")));

    // In a frame of another site's page: the frame shows the page, the page around it stays.
    devtools.evaluate(page, QStringLiteral("document.body.insertAdjacentHTML('beforeend', '<iframe src=\"%1\""
                                           " style=\"width:90%;height:420px\"></iframe>');"
                                           " document.querySelector('iframe').onload = () => window.framed = 1; 0")
                                .arg(hostile));
    EXPECT_EQ(devtools.waitForValue(page, QStringLiteral("window.framed"), 1), QJsonValue(1));
    // The other site cannot look into the frame: what shows is the refusal page's red heading.
    EXPECT_TRUE(waitWhileRunning([&] { return redPixels(desktop.grab()) > 200; }, client, 30000))
        << "no refusal page in the frame";
    desktop.keepScreen("refusal-page-frame");
    EXPECT_TRUE(observer.requests().isEmpty() || observer.requests().last().target != "/hostile.html");

    client.signal(SIGTERM);
    EXPECT_EQ(client.waitForExit(60000), 0);
}

}  // namespace
