// The real client on a real X display with a window manager (Xvfb and openbox), seen as a
// person sees it: what its windows paint, which one is on top and which one has the keyboard.
// Skipped where Xvfb or openbox is not installed.
#include "apps/ebank/update_service_offer.h"
#include "testsupport/client_page.h"
#include "testsupport/client_process.h"
#include "testsupport/devtools_client.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/wait_until.h"
#include "testsupport/x11_desktop.h"

#include <QColor>
#include <QDir>
#include <QFile>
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

    void startClient(bool remoteDebugging = false)
    {
        ClientProcess::Options options;
        options.contentHostPort = server.port();
        options.x11Display = desktop.display();
        options.remoteDebugging = remoteDebugging;
        client = std::make_unique<ClientProcess>(user, options);
    }

    // Starts the client, with remote debugging, on a plain page of the test server from which a
    // test opens windows by script; that page once it is listed, its id empty when it never was.
    testsupport::DevToolsClient::Page startOnOpener()
    {
        server.setResponse(QStringLiteral("/opener.html"),
                           LoopbackHttpServer::ok("<html><head><title>opener</title></head>"
                                                  "<body><h1>opener</h1></body></html>",
                                                  "text/html; charset=utf-8"));
        openFirst(QStringLiteral("/opener.html"));
        startClient(true);
        testsupport::DevToolsClient::Page opener;
        EXPECT_TRUE(testsupport::waitForClientPage(*client, QStringLiteral("/opener.html"), opener));
        // The page shows its address as soon as its load starts; until the document commits, a
        // script would run in the empty document before it, and that document's popups would
        // lose their loads when it goes.
        const QJsonValue committed = testsupport::DevToolsClient(client->devToolsPort())
                                         .waitForValue(opener, QStringLiteral("document.title"), QStringLiteral("opener"));
        EXPECT_EQ(committed, QJsonValue(QStringLiteral("opener")));
        return opener;
    }

    // The main window's first page: path on the test server's own host, which holds no archive
    // pages (the content host's origin shows no network page).
    void openFirst(const QString &path)
    {
        const QString address = server.url(path).toString();
        ASSERT_TRUE(user.writeDocumentsConfig(QJsonDocument(QJsonObject{{QStringLiteral("address"), address}}).toJson()));
    }

    // The client's window that becomes the active one and satisfies is; 0 when none did.
    quint32 waitForActive(const std::function<bool(quint32)> &is, int timeoutMs = 30000)
    {
        quint32 found = 0;
        testsupport::waitUntil(
            [&] {
                const quint32 active = desktop.activeWindow();
                found = active && desktop.processOf(active) == pid() && is(active) ? active : 0;
                return found != 0 || !client->running();
            },
            timeoutMs);
        return found;
    }

    // The main window once it is on screen and active.
    quint32 activeMainWindow()
    {
        const quint32 main = waitForWindow(kMainTitle);
        if (main)
            testsupport::waitUntil([&] { return desktop.activeWindow() == main || !client->running(); }, 30000);
        return desktop.activeWindow() == main ? main : 0;
    }

    // Opens an item of the main window's menu bar with a click on the menu and the keyboard:
    // steps presses of key, then Return; done() says when it has taken effect.
    bool useMenu(quint32 main, const QPoint &menu, const QString &key, int steps, const std::function<bool()> &done)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            desktop.activate(main);
            desktop.click(main, menu);
            ClientProcess::spin(500);
            for (int i = 0; i < steps; ++i)
                desktop.pressKey(main, key);
            ClientProcess::spin(300);
            desktop.pressKey(main, QStringLiteral("Return"));
            if (testsupport::waitUntil([&] { return done() || !client->running(); }, 20000))
                return done();
        }
        return false;
    }

    QString windowsSeen()
    {
        QString seen = QStringLiteral("active: ") + desktop.title(desktop.activeWindow()) + QStringLiteral("; windows:");
        for (quint32 window : desktop.windowsOfProcess(pid()))
            seen += QStringLiteral(" [") + desktop.title(window) + (desktop.isViewable(window) ? "" : " hidden") + "]";
        return seen + QLatin1Char('\n') + client->errorText().right(2000);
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

int pixelsOfColour(const QImage &image, const QColor &colour, int tolerance = 12)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            count += qAbs(qRed(line[x]) - colour.red()) <= tolerance
                     && qAbs(qGreen(line[x]) - colour.green()) <= tolerance
                     && qAbs(qBlue(line[x]) - colour.blue()) <= tolerance;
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

// With "QuitMode" set, closing the window only minimises it, and this desktop has no tray:
// Ctrl+Q asks the quit question, and yes ends the client.
TEST_F(ClientDesktopE2eTest, CtrlQAsksAndQuitsWhereClosingOnlyMinimises)
{
    const QString data = user.home() + QStringLiteral("/.cache/halvor/DorvanClient/data");
    ASSERT_TRUE(QDir().mkpath(data));
    QFile profile(data + QStringLiteral("/profile.ini"));
    ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
    // The settings group "General" is "%General" in the file; without "VersionName" the client
    // takes the file for a first start and writes its defaults over it.
    profile.write("[%General]\nQuitMode=1\nVersionName=1.0.0.0\n");
    profile.close();
    startClient();
    const quint32 main = activeMainWindow();
    ASSERT_NE(main, 0u) << windowsSeen().toStdString();

    ASSERT_TRUE(desktop.pressKey(main, QStringLiteral("Control_L+q")));
    const quint32 question = waitForActive([&](quint32 window) { return desktop.title(window) == QStringLiteral("温馨提示"); });
    ASSERT_NE(question, 0u) << windowsSeen().toStdString();
    desktop.keepScreen("quit-question-ctrl-q");
    // "是" is the default button.
    ASSERT_TRUE(desktop.pressKey(question, QStringLiteral("Return")));
    EXPECT_EQ(client->waitForExit(60000), 0) << client->errorText().right(2000).toStdString();
}

// A page stores "QuitMode" with storeConfig as it gives it: the answer is true, and from then on
// the window manager's close only minimises the main window. Ctrl+Q is the way out, from every
// window of the client: a dialog window (no stays), then the tabbed window, whose yes ends it.
TEST_F(ClientDesktopE2eTest, PageStoredQuitModeMinimisesAndCtrlQQuitsFromDialogAndTabbedWindows)
{
    const QString pagePath = QStringLiteral("/halvor/dist/index.html");
    const QString address = QStringLiteral("http://") + ClientProcess::contentNetworkHost() + pagePath;
    ASSERT_TRUE(user.writeDocumentsConfig(QJsonDocument(QJsonObject{{QStringLiteral("address"), address}}).toJson()));
    startClient(true);
    testsupport::DevToolsClient::Page page;
    ASSERT_TRUE(testsupport::waitForClientPage(*client, pagePath, page));
    testsupport::DevToolsClient devtools(client->devToolsPort());
    ASSERT_EQ(devtools.waitForValue(page, QStringLiteral("document.readyState == 'complete' && typeof hvClient"),
                                    QStringLiteral("object")),
              QJsonValue(QStringLiteral("object")));
    const quint32 main = activeMainWindow();
    ASSERT_NE(main, 0u) << windowsSeen().toStdString();

    devtools.evaluate(page, QStringLiteral("hvClient.storeConfig('QuitMode', 1).then(r => { window.stored = r; }); 0"));
    ASSERT_EQ(devtools.waitForValue(page, QStringLiteral("window.stored"), true), QJsonValue(true));
    ASSERT_TRUE(desktop.askToClose(main));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !desktop.isViewable(main) || !client->running(); }, 30000))
        << "the main window stayed; " << windowsSeen().toStdString();
    ClientProcess::spin(1000);  // a question would have come by now
    EXPECT_TRUE(client->running());
    for (quint32 window : desktop.windowsOfProcess(pid()))
        EXPECT_FALSE(desktop.isViewable(window) && desktop.title(window) == QStringLiteral("温馨提示")) << "a question came";

    const auto isQuestion = [&](quint32 window) { return desktop.title(window) == QStringLiteral("温馨提示"); };
    const auto pressCtrlQUntilAsked = [&](quint32 window) {
        // The window takes the keyboard once its page has loaded: pressed again until asked.
        quint32 question = 0;
        testsupport::waitUntil(
            [&] {
                if (desktop.activeWindow() == window)
                    desktop.pressKey(window, QStringLiteral("Control_L+q"));
                question = waitForActive(isQuestion, 3000);
                return question != 0 || !client->running();
            },
            60000);
        return question;
    };

    // A dialog window of the page.
    devtools.evaluate(page, QStringLiteral("window.open('%1', 'dialog', 'width=420,height=320'); 0").arg(pagePath));
    const quint32 dialog = waitForActive([&](quint32 window) { return window != main && !isQuestion(window); });
    ASSERT_NE(dialog, 0u) << windowsSeen().toStdString();
    quint32 question = pressCtrlQUntilAsked(dialog);
    ASSERT_NE(question, 0u) << "Ctrl+Q in the dialog window asked nothing; " << windowsSeen().toStdString();
    ClientProcess::spin(500);  // painted
    desktop.keepScreen("quit-question-dialog-window");
    ASSERT_TRUE(desktop.pressKey(question, QStringLiteral("Escape")));  // 否
    EXPECT_TRUE(testsupport::waitUntil([&] { return !desktop.isViewable(question); }, 20000));
    EXPECT_TRUE(client->running());

    // The tabbed window, in front of the hidden main window.
    devtools.evaluate(page, QStringLiteral("window.open('%1'); 0").arg(pagePath));
    const quint32 tabbed = waitForActive([&](quint32 window) { return window != main && window != dialog && !isQuestion(window); });
    ASSERT_NE(tabbed, 0u) << windowsSeen().toStdString();
    question = pressCtrlQUntilAsked(tabbed);
    ASSERT_NE(question, 0u) << "Ctrl+Q in the tabbed window asked nothing; " << windowsSeen().toStdString();
    ClientProcess::spin(500);  // painted
    desktop.keepScreen("quit-question-tabbed-window");
    // "是" is the default button.
    ASSERT_TRUE(desktop.pressKey(question, QStringLiteral("Return")));
    EXPECT_EQ(client->waitForExit(60000), 0) << client->errorText().right(2000).toStdString();
}

// Ctrl+F still opens the search bar after a dialog page has come and gone. The bar takes a strip
// of its own between the menu bar and the page, covering neither; Enter searches, Escape closes it.
TEST_F(ClientDesktopE2eTest, SearchBarAfterADialogPageBelowTheMenusWithEnterAndEscape)
{
    // A red page: what covers its top shows as red gone from there.
    server.setResponse(QStringLiteral("/red.html"),
                       LoopbackHttpServer::ok("<html><body style='margin:0;background:rgb(200,30,30)'>"
                                              "<p style='font-size:90px;margin:120px 40px'>bank</p></body></html>",
                                              "text/html"));
    openFirst(QStringLiteral("/red.html"));
    startClient();
    const quint32 main = activeMainWindow();
    ASSERT_NE(main, 0u) << windowsSeen().toStdString();
    const QColor red(200, 30, 30);
    // Just below the menu bar: the page's top, or the search bar when it shows.
    const auto redAtTheTop = [&] {
        const QImage shot = desktop.grab(main);
        return shot.isNull() ? 0 : pixelsOfColour(shot.copy(0, 40, shot.width(), 20), red);
    };
    const int fullWidthOfRed = 20 * (desktop.geometry(main).width() - 20);
    ASSERT_TRUE(testsupport::waitUntil([&] { return redAtTheTop() > fullWidthOfRed; }, 60000)) << windowsSeen().toStdString();

    // 设置 → 设置 opens the settings page in its window; Escape closes it.
    quint32 settings = 0;
    ASSERT_TRUE(useMenu(main, QPoint(16, 12), QStringLiteral("Right"), 1, [&] {
        settings = waitForWindow(QStringLiteral("设置"), 1);
        return settings != 0;
    })) << windowsSeen().toStdString();
    desktop.activate(settings);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            if (desktop.windowsOfProcess(pid()).contains(settings) && desktop.isViewable(settings)) {
                if (desktop.activeWindow() != settings)
                    desktop.activate(settings);
                desktop.pressKey(settings, QStringLiteral("Escape"));
                return false;
            }
            return true;
        },
        30000));

    desktop.activate(main);
    ASSERT_TRUE(testsupport::waitUntil([&] { return desktop.activeWindow() == main; }, 20000));
    ASSERT_TRUE(desktop.pressKey(main, QStringLiteral("Control_L+f")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return redAtTheTop() == 0; }, 20000)) << "no search bar below the menus";
    desktop.keepScreen("search-bar-shown");
    // The menus stay in reach: 导航's place is the menu bar's, not the bar's.
    const QImage menuRow = desktop.grab(main).copy(0, 0, 60, 20);
    EXPECT_EQ(pixelsOfColour(menuRow, red), 0);

    // Typed into the bar, Enter finds the word: the engine marks the match in its find colour.
    for (const char *key : {"b", "a", "n", "k", "Return"})
        ASSERT_TRUE(desktop.pressKey(main, QString::fromLatin1(key)));
    const QColor activeMatch(255, 150, 50);
    EXPECT_TRUE(testsupport::waitUntil([&] { return pixelsOfColour(desktop.grab(main), activeMatch, 30) > 200; }, 20000))
        << "Enter found nothing";
    desktop.keepScreen("search-found");

    ASSERT_TRUE(desktop.pressKey(main, QStringLiteral("Escape")));
    EXPECT_TRUE(testsupport::waitUntil([&] { return redAtTheTop() > fullWidthOfRed; }, 20000)) << "Escape left the bar";
    EXPECT_TRUE(client->running());
}

// The mandatory update's offer stays up on Escape and on the window manager's close; its own
// 取消 asks to quit, and staying brings the offer back.
TEST_F(ClientDesktopE2eTest, TheMandatoryOfferIgnoresEscapeAndTheWindowManagersClose)
{
    const QString api = QStringLiteral("/upgrade/gmapi/api/v2/");
    server.setResponse(api + QStringLiteral("software-versions"),
                       LoopbackHttpServer::ok("{\"result\":[{\"status\":1}]}", "application/json"));
    server.setResponse(api + QStringLiteral("software-updates/latest"),
                       LoopbackHttpServer::ok(updateOffer(server.url(QStringLiteral("/pkg/client-3.0.pkg")).toString(), 3),
                                              "application/json"));
    startClient();
    const quint32 main = waitForWindow(kMainTitle);
    ASSERT_NE(main, 0u) << windowsSeen().toStdString();
    const QSize offerSize(480, 320);
    quint32 offer = 0;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            for (quint32 window : desktop.windowsOfProcess(pid())) {
                if (desktop.isViewable(window) && desktop.geometry(window).size() == offerSize)
                    offer = window;
            }
            return offer != 0 || !client->running();
        },
        60000));
    ASSERT_NE(offer, 0u) << windowsSeen().toStdString();
    // A click on its description makes it the active window, as a person's would.
    const auto activateOffer = [&] {
        desktop.click(offer, QPoint(240, 150));
        return testsupport::waitUntil([&] { return desktop.activeWindow() == offer; }, 20000);
    };
    ASSERT_TRUE(activateOffer()) << windowsSeen().toStdString();

    // The window manager's close, then Escape. Handled in order: the click after them reaches
    // 取消 only while the offer is still there.
    ASSERT_TRUE(desktop.askToClose(offer));
    ASSERT_TRUE(desktop.pressKey(offer, QStringLiteral("Escape")));
    ASSERT_TRUE(desktop.click(offer, QPoint(317, 294)));
    const quint32 question = waitForActive([&](quint32 window) { return desktop.title(window) == QStringLiteral("温馨提示"); });
    ASSERT_NE(question, 0u) << "the offer went before its 取消 was clicked; " << windowsSeen().toStdString();
    desktop.keepScreen("mandatory-offer-quit-question");
    ASSERT_TRUE(desktop.pressKey(question, QStringLiteral("Escape")));   // 否
    EXPECT_TRUE(testsupport::waitUntil([&] { return desktop.isViewable(offer); }, 20000)) << windowsSeen().toStdString();
    ASSERT_TRUE(activateOffer());
    desktop.keepScreen("mandatory-offer-back");
    EXPECT_TRUE(client->running());
}

// A bank page's popup opens at the size and place window.open asked for, as a frameless window
// of that size; one asked for partly off the screen is kept on it.
TEST_F(ClientDesktopE2eTest, APopupOpensAtTheSizeAndPlaceItsPageAskedFor)
{
    for (const char *name : {"asked", "far"}) {
        server.setResponse(QStringLiteral("/%1.html").arg(QLatin1String(name)),
                           LoopbackHttpServer::ok(QByteArray("<html><head><title>popup-") + name
                                                      + "</title></head>"
                                                        "<body style='margin:0;background:rgb(30,110,200)'>"
                                                        "<p style='font-size:40px;color:white'>520 x 360</p>"
                                                        "</body></html>",
                                                  "text/html; charset=utf-8"));
    }
    const testsupport::DevToolsClient::Page opener = startOnOpener();
    ASSERT_FALSE(opener.id.isEmpty());
    ASSERT_NE(activeMainWindow(), 0u) << windowsSeen().toStdString();
    testsupport::DevToolsClient devtools(client->devToolsPort());

    ASSERT_EQ(devtools.evaluate(opener, QStringLiteral("!!window.open('/asked.html', 'asked', "
                                                       "'width=520,height=360,left=200,top=150')")),
              QJsonValue(true));
    const quint32 asked = waitForWindow(QStringLiteral("popup-asked"));
    ASSERT_NE(asked, 0u) << windowsSeen().toStdString();
    EXPECT_TRUE(testsupport::waitUntil([&] { return desktop.geometry(asked) == QRect(200, 150, 520, 360); }, 20000))
        << "the popup is at " << desktop.geometry(asked).x() << "," << desktop.geometry(asked).y() << " "
        << desktop.geometry(asked).width() << "x" << desktop.geometry(asked).height();
    // The page fills the window: once painted, its blue reaches the window's corners.
    const QColor blue(30, 110, 200);
    const auto paintedToItsCorners = [&](quint32 window) {
        const QImage shot = desktop.grab(window);
        return !shot.isNull() && shot.pixelColor(4, 4) == blue
               && shot.pixelColor(shot.width() - 5, shot.height() - 5) == blue;
    };
    EXPECT_TRUE(testsupport::waitUntil([&] { return paintedToItsCorners(asked); }, 30000));
    desktop.keepScreen("popup-asked-size");

    ASSERT_EQ(devtools.evaluate(opener, QStringLiteral("!!window.open('/far.html', 'far', "
                                                       "'width=520,height=360,left=5000,top=-3000')")),
              QJsonValue(true));
    const quint32 far = waitForWindow(QStringLiteral("popup-far"));
    ASSERT_NE(far, 0u) << windowsSeen().toStdString();
    const QRect screen(0, 0, 1280, 800);
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return desktop.geometry(far).size() == QSize(520, 360) && screen.contains(desktop.geometry(far)); },
        20000))
        << "the popup is at " << desktop.geometry(far).x() << "," << desktop.geometry(far).y();
    EXPECT_TRUE(testsupport::waitUntil([&] { return paintedToItsCorners(far); }, 30000));
    desktop.keepScreen("popup-kept-on-screen");
    EXPECT_TRUE(client->running());
}

// The error page stands in the place of the address that failed: 导航 → 返回 goes back to the
// page before, without asking for the failed address again or showing another error page.
TEST_F(ClientDesktopE2eTest, BackFromTheErrorPageReturnsToThePageBefore)
{
    server.setResponse(QStringLiteral("/account.html"),
                       LoopbackHttpServer::ok("<html><head><title>account</title></head><body style='margin:0'>"
                                              "<h1>账户总览</h1><a href='/statement.html' style='display:block;"
                                              "height:400px;font-size:40px'>对账单</a></body></html>",
                                              "text/html; charset=utf-8"));
    const QString failing = QStringLiteral("/statement.html");
    LoopbackHttpServer::Response cut;
    cut.delivery = LoopbackHttpServer::Delivery::CutBeforeHeaders;
    server.setResponse(failing, cut);
    const auto requestsOf = [&](const QString &path) {
        int count = 0;
        for (const LoopbackHttpServer::Request &request : server.requests())
            count += request.target == path.toUtf8();
        return count;
    };
    openFirst(QStringLiteral("/account.html"));
    startClient(true);
    testsupport::DevToolsClient::Page account;
    ASSERT_TRUE(testsupport::waitForClientPage(*client, QStringLiteral("/account.html"), account));
    testsupport::DevToolsClient devtools(client->devToolsPort());
    const quint32 main = activeMainWindow();
    ASSERT_NE(main, 0u) << windowsSeen().toStdString();
    // The person follows the page's link (below the menu bar and the heading), clicking again
    // while the page has not taken the click yet.
    const bool followed = testsupport::waitUntil(
        [&] {
            if (requestsOf(failing) > 0 || !client->running())
                return true;
            desktop.click(main, QPoint(200, 200));
            ClientProcess::spin(1000);
            return false;
        },
        60000);
    ASSERT_TRUE(followed && requestsOf(failing) > 0) << windowsSeen().toStdString();
    testsupport::DevToolsClient::Page error;
    ASSERT_TRUE(testsupport::waitForClientPage(*client, QStringLiteral("/halvor/dist/errorPage.html"), error));
    EXPECT_EQ(devtools.waitForValue(error, QStringLiteral("vue.errorCode"), -324), QJsonValue(-324));
    // The failed address's entry now holds the error page: two entries, not three.
    EXPECT_EQ(devtools.evaluate(error, QStringLiteral("history.length")), QJsonValue(2));
    const int failed = requestsOf(failing);
    ASSERT_GE(failed, 1);
    const auto showsAccount = [&] {
        for (const testsupport::DevToolsClient::Page &page : devtools.pages(2000)) {
            if (QUrl(page.url).path() == QStringLiteral("/account.html"))
                return true;
        }
        return false;
    };

    desktop.keepScreen("error-page-before-back");
    // 导航's first item.
    ASSERT_TRUE(useMenu(main, QPoint(16, 12), QStringLiteral("Down"), 1, showsAccount))
        << "返回 did not go back to the page before; " << windowsSeen().toStdString();
    testsupport::DevToolsClient::Page back;
    ASSERT_TRUE(testsupport::waitForClientPage(*client, QStringLiteral("/account.html"), back));
    EXPECT_EQ(devtools.waitForValue(back, QStringLiteral("document.readyState"), QStringLiteral("complete")),
              QJsonValue(QStringLiteral("complete")));
    ClientProcess::spin(1000);
    EXPECT_EQ(requestsOf(failing), failed) << "back asked for the failed address again";
    EXPECT_EQ(devtools.evaluate(back, QStringLiteral("location.pathname")),
              QJsonValue(QStringLiteral("/account.html")));
    desktop.keepScreen("error-page-back");
    EXPECT_TRUE(client->running());
}

// Two tabs of the tabbed window failing at once: each shows the error page in its own place,
// holding its own failed address.
TEST_F(ClientDesktopE2eTest, EachTabShowsItsOwnFailure)
{
    LoopbackHttpServer::Response cut;
    cut.delivery = LoopbackHttpServer::Delivery::CutBeforeHeaders;
    server.setResponse(QStringLiteral("/first.html"), cut);
    server.setResponse(QStringLiteral("/second.html"), cut);
    const testsupport::DevToolsClient::Page opener = startOnOpener();
    ASSERT_FALSE(opener.id.isEmpty());
    testsupport::DevToolsClient devtools(client->devToolsPort());
    // New tabs of the tabbed window (no size asked).
    ASSERT_EQ(devtools.evaluate(opener,
                                QStringLiteral("!!window.open('/first.html') && !!window.open('/second.html')")),
              QJsonValue(true));

    QStringList failedShown;
    const bool bothShown = testsupport::waitUntil(
        [&] {
            failedShown.clear();
            for (const testsupport::DevToolsClient::Page &page : devtools.pages(2000)) {
                if (QUrl(page.url).path() == QStringLiteral("/halvor/dist/errorPage.html"))
                    failedShown << QUrl(devtools.evaluate(page, QStringLiteral("vue.failedUrl")).toString()).path()
                                       + QLatin1Char(' ')
                                       + devtools.evaluate(page, QStringLiteral("String(vue.errorCode)")).toString();
            }
            failedShown.sort();
            return failedShown == QStringList{QStringLiteral("/first.html -324"), QStringLiteral("/second.html -324")}
                   || !client->running();
        },
        60000);
    EXPECT_TRUE(bothShown) << "error pages hold: " << failedShown.join(QLatin1Char(' ')).toStdString();
    // For the person looking: the shown tab paints its code a moment after its script ran.
    ClientProcess::spin(2000);
    desktop.keepScreen("error-page-tabs");
    EXPECT_TRUE(client->running());
}

// 导航 → 刷新 on the error page tries the address that failed again, as the page's own
// 重新加载 does.
TEST_F(ClientDesktopE2eTest, RefreshOnTheErrorPageReachesTheFailedAddress)
{
    const QString path = QStringLiteral("/statement.html");
    LoopbackHttpServer::Response cut;
    cut.delivery = LoopbackHttpServer::Delivery::CutBeforeHeaders;
    server.setResponse(path, cut);
    openFirst(path);
    startClient(true);
    testsupport::DevToolsClient::Page page;
    ASSERT_TRUE(testsupport::waitForClientPage(*client, QStringLiteral("/halvor/dist/errorPage.html"), page));
    const auto requestsOfThePage = [&] {
        int count = 0;
        for (const LoopbackHttpServer::Request &request : server.requests())
            count += request.target == path.toUtf8();
        return count;
    };
    const int failed = requestsOfThePage();
    ASSERT_GE(failed, 1);
    server.setResponse(path, LoopbackHttpServer::ok("<html><head><title>statement</title></head>"
                                                    "<body><h1>对账单</h1></body></html>",
                                                    "text/html; charset=utf-8"));

    const quint32 main = activeMainWindow();
    ASSERT_NE(main, 0u) << windowsSeen().toStdString();
    desktop.keepScreen("error-page");
    // 导航's second item.
    ASSERT_TRUE(useMenu(main, QPoint(16, 12), QStringLiteral("Down"), 2, [&] { return requestsOfThePage() > failed; }))
        << "刷新 did not ask for " << path.toStdString() << " again";
    testsupport::DevToolsClient::Page reached;
    ASSERT_TRUE(testsupport::waitForClientPage(*client, path, reached));
    testsupport::DevToolsClient devtools(client->devToolsPort());
    EXPECT_EQ(devtools.waitForValue(reached, QStringLiteral("document.readyState"), QStringLiteral("complete")),
              QJsonValue(QStringLiteral("complete")));
    desktop.keepScreen("error-page-refreshed");
}
