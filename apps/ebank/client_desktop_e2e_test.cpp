// The real client on a real X display with a window manager (Xvfb and openbox), seen as a
// person sees it: what its windows paint, which one is on top and which one has the keyboard.
// Skipped where Xvfb or openbox is not installed.
#include "testsupport/client_process.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/wait_until.h"
#include "testsupport/x11_desktop.h"

#include <QColor>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

using testsupport::ClientProcess;
using testsupport::LoopbackHttpServer;
using testsupport::X11Desktop;

namespace {

const QString kMainTitle = QStringLiteral("Dorvan银行网上银行客户端");
// The colour of the main window's waiting text.
const QColor kWaitingTextColour(176, 190, 197);

class ClientDesktopE2eTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!desktop.start())
            GTEST_SKIP() << desktop.whyNotStarted().toStdString();
        ASSERT_TRUE(server.isListening());
        ASSERT_TRUE(user.writeSettings(server.port()));
    }

    void TearDown() override
    {
        if (client && client->running()) {
            client->signal(SIGTERM);
            EXPECT_EQ(client->waitForExit(60000), 0) << client->errorText().right(2000).toStdString();
        }
    }

    void startClient()
    {
        ClientProcess::Options options;
        options.contentHostPort = server.port();
        options.x11Display = desktop.display();
        client = std::make_unique<ClientProcess>(user, options);
    }

    qint64 pid() { return client->process().processId(); }

    // The client's managed window whose title is title, once it is on screen; 0 when none came.
    quint32 waitForWindow(const QString &title, int timeoutMs = 90000)
    {
        quint32 found = 0;
        testsupport::waitUntil(
            [&] {
                for (quint32 window : desktop.windowsOfProcess(pid())) {
                    if (desktop.title(window) == title && desktop.isViewable(window))
                        found = window;
                }
                return found != 0 || !client->running();
            },
            timeoutMs);
        return found;
    }

    X11Desktop desktop;
    LoopbackHttpServer server;
    ClientProcess::User user;
    std::unique_ptr<ClientProcess> client;
};

int pixelsOfColour(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            count += qAbs(qRed(line[x]) - colour.red()) <= 12 && qAbs(qGreen(line[x]) - colour.green()) <= 12
                     && qAbs(qBlue(line[x]) - colour.blue()) <= 12;
        }
    }
    return count;
}

}  // namespace

// While the configuration server takes the request and says nothing, the main window paints
// that the home page is on its way, not a blank window.
TEST_F(ClientDesktopE2eTest, WhileTheConfigurationServerStallsTheMainWindowShowsTheWaitingText)
{
    LoopbackHttpServer::Response stall;
    stall.delivery = LoopbackHttpServer::Delivery::StallBeforeHeaders;
    server.setDefaultResponse(stall);
    startClient();
    const quint32 main = waitForWindow(kMainTitle);
    ASSERT_NE(main, 0u) << client->errorText().right(2000).toStdString();

    // The client gives the silent server up after its network time limit and goes on; the text
    // must have been painted before then.
    const QString waitEnded = QStringLiteral("检查版本的禁用 start");
    int textPixels = 0;
    bool endedFirst = false;
    testsupport::waitUntil(
        [&] {
            const QImage shot = desktop.grab(main);
            // Below the menu bar: the page area.
            textPixels = shot.isNull() ? 0 : pixelsOfColour(shot.copy(0, 40, shot.width(), shot.height() - 40), kWaitingTextColour);
            endedFirst = client->errorText().contains(waitEnded);
            return textPixels > 300 || endedFirst || !client->running();
        },
        30000);
    EXPECT_FALSE(endedFirst) << "the wait ended before its text was painted";
    EXPECT_GT(textPixels, 300);
    EXPECT_TRUE(client->running());
}

// The settings window, opened from the menu, belongs to the main window (stays above it, not
// above everything) and Escape closes it; the client goes on.
TEST_F(ClientDesktopE2eTest, EscapeClosesTheSettingsWindow)
{
    const QString address = QStringLiteral("http://") + ClientProcess::contentNetworkHost() + QStringLiteral("/halvor/dist/index.html");
    ASSERT_TRUE(user.writeDocumentsConfig(QJsonDocument(QJsonObject{{QStringLiteral("address"), address}}).toJson()));
    startClient();
    const quint32 main = waitForWindow(kMainTitle);
    ASSERT_NE(main, 0u) << client->errorText().right(2000).toStdString();
    ASSERT_TRUE(testsupport::waitUntil([&] { return desktop.activeWindow() == main; }, 30000));

    // 导航 opens with a click; the keyboard moves on to 设置 and takes its one item.
    quint32 settings = 0;
    for (int attempt = 0; attempt < 3 && !settings; ++attempt) {
        desktop.click(main, QPoint(16, 12));
        ClientProcess::spin(500);
        desktop.pressKey(main, QStringLiteral("Right"));
        ClientProcess::spin(300);
        desktop.pressKey(main, QStringLiteral("Return"));
        settings = waitForWindow(QStringLiteral("设置"), 30000);
    }
    ASSERT_NE(settings, 0u) << client->errorText().right(2000).toStdString();
    EXPECT_TRUE(testsupport::waitUntil([&] { return desktop.activeWindow() == settings; }, 20000));

    // Clicking the main window brings it forward, and its dialog stays above it.
    const auto stackedAbove = [&](quint32 upper, quint32 lower) {
        const QList<quint32> order = desktop.stacking();
        return order.indexOf(upper) > order.indexOf(lower) && order.indexOf(lower) >= 0;
    };
    EXPECT_TRUE(stackedAbove(settings, main));
    desktop.activate(main);
    EXPECT_TRUE(testsupport::waitUntil([&] { return desktop.activeWindow() == main; }, 20000));
    EXPECT_TRUE(stackedAbove(settings, main));

    desktop.activate(settings);
    ASSERT_TRUE(testsupport::waitUntil([&] { return desktop.activeWindow() == settings; }, 20000));
    // The page has its keyboard once it has loaded; Escape is pressed until the window goes,
    // which it must within the time.
    const bool closed = testsupport::waitUntil(
        [&] {
            if (desktop.windowsOfProcess(pid()).contains(settings) && desktop.isViewable(settings)) {
                desktop.pressKey(settings, QStringLiteral("Escape"));
                return false;
            }
            return true;
        },
        30000);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(client->running());
    EXPECT_TRUE(desktop.windowsOfProcess(pid()).contains(main));
}
