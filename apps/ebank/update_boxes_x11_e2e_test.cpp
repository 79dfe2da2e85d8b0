// The real client on a real X display with a window manager: the boxes it shows are the active
// window, above every window of the client. When the update package download ends, the
// question that follows is above the download window (which stays on top of everything while
// it runs), and the ended window does not stay behind; a page's download notice comes up while
// the page goes on running, and its alerts come up one after another, each holding the page's
// script until the user closes it. The package keeps its limits: a body over the limit,
// announced or not, leaves no file; SIGTERM while it streams ends the client within seconds and
// leaves no file; the client's memory stays flat while it streams.
#include "apps/ebank/update_service_offer.h"
#include "testsupport/client_page.h"
#include "testsupport/devtools_client.h"
#include "testsupport/client_process.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/x11_desktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

using testsupport::ClientProcess;
using testsupport::DevToolsClient;
using testsupport::LoopbackHttpServer;
using testsupport::waitWhileRunning;
using testsupport::X11Desktop;

namespace {

const QString kApi = QStringLiteral("/upgrade/gmapi/api/v2/");

// The client's viewable windows of size, bottom to top.
QList<quint32> viewableOfSize(const X11Desktop &desktop, qint64 pid, const QSize &size)
{
    QList<quint32> found;
    for (quint32 window : desktop.windowsOfProcess(pid)) {
        if (desktop.isViewable(window) && desktop.geometry(window).size() == size)
            found << window;
    }
    return found;
}

// The client's active window once it is one that is, else 0.
quint32 activeBox(const X11Desktop &desktop, qint64 pid, const std::function<bool(quint32)> &is,
                  const ClientProcess &client)
{
    quint32 box = 0;
    waitWhileRunning(
        [&] {
            const quint32 active = desktop.activeWindow();
            box = active && desktop.processOf(active) == pid && is(active) ? active : 0;
            return box != 0;
        },
        client, 30000);
    return box;
}

// The client's windows and the active one, for a failure message.
QString windowsSeen(const X11Desktop &desktop, qint64 pid)
{
    QString seen = QStringLiteral("active: ") + desktop.title(desktop.activeWindow()) + QStringLiteral("; windows:");
    for (quint32 window : desktop.windowsOfProcess(pid))
        seen += QStringLiteral(" [") + desktop.title(window) + (desktop.isViewable(window) ? "" : " hidden") + "]";
    return seen + QLatin1Char('\n');
}

// No window of the client is stacked above window.
::testing::AssertionResult nothingOfTheClientAbove(const X11Desktop &desktop, qint64 pid, quint32 window)
{
    const QList<quint32> stacking = desktop.stacking();
    if (!stacking.contains(window))
        return ::testing::AssertionFailure() << "not managed";
    for (quint32 above : stacking.mid(stacking.indexOf(window) + 1)) {
        if (desktop.processOf(above) == pid)
            return ::testing::AssertionFailure() << "above it: " << desktop.title(above).toStdString();
    }
    return ::testing::AssertionSuccess();
}

// The offer and, later, the download window are the client's 480 x 320 windows.
const QSize kUpdateWindowSize(480, 320);

// Serves the update service's answers offering package.
void offerPackage(LoopbackHttpServer &service, const QString &package)
{
    service.setResponse(kApi + QStringLiteral("software-versions"),
                        LoopbackHttpServer::ok("{\"result\":[{\"status\":1}]}", "application/json"));
    service.setResponse(kApi + QStringLiteral("software-updates/latest"),
                        LoopbackHttpServer::ok(updateOffer(service.url(package).toString()), "application/json"));
}

// Waits for the offer and clicks its "立即升级"; the client's main window, 0 on failure.
quint32 acceptOffer(const X11Desktop &desktop, ClientProcess &client)
{
    const qint64 pid = client.process().processId();
    if (!testsupport::clientIsUp(client)
        || !waitWhileRunning([&] { return client.errorText().contains(QStringLiteral("update offer shown")); }, client)
        || !waitWhileRunning([&] { return viewableOfSize(desktop, pid, kUpdateWindowSize).size() == 1; }, client,
                             20000))
        return 0;
    const quint32 offerWindow = viewableOfSize(desktop, pid, kUpdateWindowSize).value(0);
    quint32 mainWindow = 0;
    for (quint32 window : desktop.windowsOfProcess(pid)) {
        if (window != offerWindow && desktop.isViewable(window))
            mainWindow = window;
    }
    desktop.keepScreen("update-offer");
    // "立即升级": the offer's first button, at the right of its bottom strip.
    return desktop.click(offerWindow, QPoint(425, 296)) ? mainWindow : 0;
}

// The box that comes up once the download has ended (titled title, unless null), active; 0 when
// none does.
quint32 boxAfterDownload(const X11Desktop &desktop, ClientProcess &client, quint32 mainWindow,
                         const char *title)
{
    return activeBox(
        desktop, client.process().processId(),
        [&](quint32 window) {
            return window != mainWindow && desktop.geometry(window).size() != kUpdateWindowSize
                   && (!title || desktop.title(window) == QString::fromUtf8(title));
        },
        client);
}

ClientProcess::Options onDesktop(const X11Desktop &desktop)
{
    ClientProcess::Options options;
    options.x11Display = desktop.display();
    return options;
}

// The files in the client's update folder, its partial ones included.
QStringList updateFiles(const ClientProcess::User &user)
{
    return QDir(user.home() + QStringLiteral("/.cache/halvor/DorvanClient/data/update"))
        .entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// How much of the package the client has received, from its progress lines (the partial file
// has no name until it is complete).
qint64 receivedBytes(ClientProcess &client)
{
    const QString text = client.errorText();
    const QString mark = QStringLiteral("recv_total:");
    const int at = text.lastIndexOf(mark);
    return at < 0 ? 0 : text.mid(at + mark.size()).trimmed().section(QLatin1Char('\n'), 0, 0).toLongLong();
}

// The process's resident memory; -1 when unknown.
qint64 residentBytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}


TEST(UpdateBoxesX11E2eTest, TheBoxAfterTheDownloadIsActiveAndOnTop)
{
    X11Desktop desktop;
    if (!desktop.start())
        GTEST_SKIP() << desktop.whyNotStarted().toStdString();

    struct Case {
        const char *name;
        const char *package;  // path of the offered package on the service
        bool served;          // else the service answers 404
        const char *title;    // of the box that follows; null: any box
        const char *screen;   // name of the screenshot of the box
    };
    const Case cases[] = {
        {"package written: the quit question", "/pkg/client-3.0.pkg", true, "温馨提示", "update-ended-question"},
        {"package missing: the transfer error box", "/pkg/client-3.1.pkg", false, "下载文件出错", "update-failed-box"},
        {"a link without a file name: the open failure box", "/pkg/", false, "提示", "update-open-failed-box"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer service;
        ClientProcess::User user;
        ASSERT_TRUE(user.writeSettings(service.port()));
        const QString package = QString::fromLatin1(c.package);
        offerPackage(service, package);
        if (c.served)
            service.setResponse(package, LoopbackHttpServer::ok(QByteArray(64 * 1024, 'p'), "application/octet-stream"));

        ClientProcess client(user, onDesktop(desktop));
        const qint64 pid = client.process().processId();
        const quint32 mainWindow = acceptOffer(desktop, client);
        ASSERT_NE(mainWindow, 0u) << client.errorText().right(3000).toStdString();

        // The download ends; the box that follows is the active window, above the client.
        const quint32 box = boxAfterDownload(desktop, client, mainWindow, c.title);
        ASSERT_NE(box, 0u) << client.errorText().right(3000).toStdString();
        desktop.keepScreen(c.screen);
        EXPECT_TRUE(nothingOfTheClientAbove(desktop, pid, box));
        // The ended download window is gone, not waiting behind the box.
        EXPECT_TRUE(viewableOfSize(desktop, pid, kUpdateWindowSize).isEmpty());

        // Dismissed: the box goes and nothing of the update is left on screen.
        ASSERT_TRUE(desktop.pressKey(box, QStringLiteral("Escape")));
        EXPECT_TRUE(waitWhileRunning([&] { return !desktop.isViewable(box); }, client, 20000));
        EXPECT_TRUE(viewableOfSize(desktop, pid, kUpdateWindowSize).isEmpty());
        EXPECT_TRUE(client.running());

        client.signal(SIGTERM);
        EXPECT_EQ(client.waitForExit(60000), 0);
    }
}

TEST(UpdateBoxesX11E2eTest, PageBoxesComeUpAboveTheClientAndAlertsWaitForTheirUser)
{
    X11Desktop desktop;
    if (!desktop.start())
        GTEST_SKIP() << desktop.whyNotStarted().toStdString();

    LoopbackHttpServer server;
    ClientProcess::User user;
    ASSERT_TRUE(user.writeSettings(server.port()));
    const QString pagePath = QStringLiteral("/boxes.html");
    QJsonObject config;
    // A host that holds no archive pages: the content host's origin shows no network page.
    const QString address = server.url(pagePath).toString();
    const QString pageHost = server.url().host();
    config.insert(QStringLiteral("address"), address);
    ASSERT_TRUE(user.writeDocumentsConfig(QJsonDocument(config).toJson()));
    // The statement's link fills the page, where the user clicks it.
    server.setResponse(pagePath, LoopbackHttpServer::ok("<html><body style='margin:0'><a href='/files/statement.pdf'"
                                                        " style='display:block;height:100vh'>statement</a>"
                                                        "<script>window.ticks=0;"
                                                        "setInterval(function(){window.ticks++;},50);</script>"
                                                        "</body></html>",
                                                        "text/html"));
    LoopbackHttpServer::Response file = LoopbackHttpServer::ok("%PDF-1.4 statement", "application/pdf");
    file.headers.append(qMakePair(QByteArray("Content-Disposition"), QByteArray("attachment; filename=\"statement.pdf\"")));
    server.setResponse(QStringLiteral("/files/statement.pdf"), file);
    server.setResponse(QStringLiteral("/result.html"),
                       LoopbackHttpServer::ok("<html><head><title>支付结果</title></head><body><script>"
                                              "alert('交易成功');window.close();</script>"
                                              "</body></html>",
                                              "text/html; charset=utf-8"));

    ClientProcess::Options options;
    options.x11Display = desktop.display();
    options.contentHostPort = server.port();
    options.remoteDebugging = true;
    ClientProcess client(user, options);
    DevToolsClient::Page page;
    ASSERT_TRUE(testsupport::waitForClientPage(client, pagePath, page));
    const qint64 pid = client.process().processId();
    DevToolsClient devtools(client.devToolsPort());
    auto ticks = [&] { return devtools.evaluate(page, QStringLiteral("window.ticks")).toInt(); };
    auto pageRuns = [&] {
        const int before = ticks();
        return waitWhileRunning([&] { return ticks() > before; }, client, 10000);
    };

    // A download the user starts with a click: its notice when it has finished, with the page
    // still running.
    ASSERT_EQ(devtools.waitForValue(page, QStringLiteral("document.readyState"), QStringLiteral("complete")),
              QJsonValue(QStringLiteral("complete")));
    quint32 mainWindow = 0;
    ASSERT_TRUE(waitWhileRunning(
        [&] {
            for (quint32 window : desktop.windowsOfProcess(pid)) {
                if (desktop.isViewable(window) && desktop.geometry(window).height() > 300)
                    mainWindow = window;
            }
            return mainWindow != 0;
        },
        client, 20000));
    const QRect area = desktop.geometry(mainWindow);
    ASSERT_TRUE(desktop.click(mainWindow, QPoint(area.width() / 2, area.height() / 2)));
    const quint32 notice = activeBox(
        desktop, pid, [&](quint32 window) { return desktop.title(window) == QStringLiteral("温馨提示"); }, client);
    ASSERT_NE(notice, 0u) << windowsSeen(desktop, pid).toStdString() << client.errorText().right(3000).toStdString();
    desktop.keepScreen("download-notice");
    EXPECT_TRUE(nothingOfTheClientAbove(desktop, pid, notice));
    EXPECT_TRUE(pageRuns());
    ASSERT_TRUE(desktop.pressKey(notice, QStringLiteral("Escape")));
    EXPECT_TRUE(waitWhileRunning([&] { return !desktop.isViewable(notice); }, client, 20000));

    // Two alerts in a row: each box is up above its window while the page's script waits for
    // it, and the second comes once the first has been closed.
    auto received = [&](const QString &path) {
        for (const auto &request : server.requests()) {
            if (request.target == path.toUtf8())
                return true;
        }
        return false;
    };
    EXPECT_EQ(devtools.evaluate(page, QStringLiteral("setTimeout(function(){alert('请核对收款人信息');"
                                                     "fetch('/after-first');alert('交易成功');"
                                                     "fetch('/after-second');},0);'started'")),
              QJsonValue(QStringLiteral("started")));
    quint32 shownBefore = 0;
    for (const char *step : {"alert-first", "alert-second"}) {
        SCOPED_TRACE(step);
        const quint32 alert = activeBox(
            desktop, pid,
            [&](quint32 window) {
                return window != shownBefore
                       && desktop.title(window).contains(pageHost);
            },
            client);
        ASSERT_NE(alert, 0u) << windowsSeen(desktop, pid).toStdString();
        desktop.keepScreen(step);
        EXPECT_TRUE(nothingOfTheClientAbove(desktop, pid, alert));
        // The script waits at the box: what follows it has not run.
        EXPECT_FALSE(received(shownBefore ? QStringLiteral("/after-second") : QStringLiteral("/after-first")));
        ASSERT_TRUE(desktop.pressKey(alert, QStringLiteral("Escape")));
        EXPECT_TRUE(waitWhileRunning([&] { return !desktop.isViewable(alert); }, client, 20000));
        shownBefore = alert;
    }
    EXPECT_TRUE(waitWhileRunning([&] { return received(QStringLiteral("/after-second")); }, client, 20000));
    EXPECT_TRUE(received(QStringLiteral("/after-first")));
    EXPECT_TRUE(pageRuns());

    // A popup that tells its result and closes itself: the message stays up, and the popup
    // with it, until the user has read it.
    auto viewableWindows = [&] {
        QList<quint32> viewable;
        for (quint32 window : desktop.windowsOfProcess(pid)) {
            if (desktop.isViewable(window))
                viewable << window;
        }
        return viewable;
    };
    const int windowsBefore = viewableWindows().size();
    EXPECT_EQ(devtools.evaluate(page, QStringLiteral("window.open('/result.html','result','width=420,height=320');"
                                                     "'opened'")),
              QJsonValue(QStringLiteral("opened")));
    const quint32 result = activeBox(
        desktop, pid,
        [&](quint32 window) {
            // The box, not the popup: its title is the page's origin alone.
            const QString title = desktop.title(window);
            return window != shownBefore && title.contains(pageHost)
                   && !title.contains(QStringLiteral("result"));
        },
        client);
    ASSERT_NE(result, 0u) << windowsSeen(desktop, pid).toStdString();
    desktop.keepScreen("alert-in-closing-popup");
    EXPECT_EQ(viewableWindows().size(), windowsBefore + 2) << windowsSeen(desktop, pid).toStdString();
    ASSERT_TRUE(desktop.pressKey(result, QStringLiteral("Escape")));
    EXPECT_TRUE(waitWhileRunning([&] { return viewableWindows().size() == windowsBefore; }, client, 20000))
        << windowsSeen(desktop, pid).toStdString();

    // A page that replaces Function.prototype.call and apply before it asks learns nothing of
    // how its question reaches the client, and gets the user's answer.
    EXPECT_EQ(devtools.evaluate(page, QStringLiteral(
                                          "window.seen=[];var apply=Reflect.apply;"
                                          "function note(args){for(var i=0;i<args.length;i++)"
                                          "if(String(args[i]).indexOf('hvdialog')>=0)window.seen.push(String(args[i]));}"
                                          "Function.prototype.call=function(){note(arguments);"
                                          "return apply(this,arguments[0],[].slice.apply(arguments,[1]));};"
                                          "Function.prototype.apply=function(self,args){note(args||[]);"
                                          "return apply(this,self,args||[]);};"
                                          "setTimeout(function(){window.answer=confirm('确认转账?');},0);'asked'")),
              QJsonValue(QStringLiteral("asked")));
    const quint32 question = activeBox(
        desktop, pid,
        [&](quint32 window) {
            return window != result && desktop.title(window).contains(pageHost);
        },
        client);
    ASSERT_NE(question, 0u) << windowsSeen(desktop, pid).toStdString();
    desktop.keepScreen("confirm-of-a-watching-page");
    ASSERT_TRUE(desktop.pressKey(question, QStringLiteral("Escape")));
    EXPECT_EQ(devtools.waitForValue(page, QStringLiteral("window.answer"), QJsonValue(false)), QJsonValue(false));
    EXPECT_EQ(devtools.evaluate(page, QStringLiteral("window.seen.join(' ')")), QJsonValue(QString()));

    client.signal(SIGTERM);
    EXPECT_EQ(client.waitForExit(60000), 0);
}

TEST(UpdateBoxesX11E2eTest, ThePackageKeepsItsLimits)
{
    X11Desktop desktop;
    if (!desktop.start())
        GTEST_SKIP() << desktop.whyNotStarted().toStdString();

    // Over the limit (1 MiB here), with its size announced or not: refused, nothing kept.
    struct Case {
        const char *name;
        bool announced;
    };
    for (const Case &c : {Case{"announced", true}, Case{"unannounced", false}}) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer service;
        ClientProcess::User user;
        ASSERT_TRUE(user.writeSettings(service.port()));
        QSettings(user.settingsPath(), QSettings::IniFormat).setValue(QStringLiteral("updatePackageMaxMiB"), 1);
        const QString package = QStringLiteral("/pkg/client-3.0.pkg");
        offerPackage(service, package);
        LoopbackHttpServer::Response body = LoopbackHttpServer::ok(QByteArray(3 << 20, 'p'));
        body.sendContentLength = c.announced;
        service.setResponse(package, body);

        ClientProcess client(user, onDesktop(desktop));
        const qint64 pid = client.process().processId();
        const quint32 mainWindow = acceptOffer(desktop, client);
        ASSERT_NE(mainWindow, 0u) << client.errorText().right(3000).toStdString();
        const quint32 box = boxAfterDownload(desktop, client, mainWindow, nullptr);
        ASSERT_NE(box, 0u) << windowsSeen(desktop, pid).toStdString() << client.errorText().right(3000).toStdString();
        desktop.keepScreen(c.announced ? "update-refused-announced" : "update-refused-unannounced");
        EXPECT_TRUE(client.errorText().contains(QStringLiteral("package refused, larger than")))
            << client.errorText().right(3000).toStdString();
        EXPECT_EQ(updateFiles(user), QStringList());
        client.signal(SIGTERM);
        EXPECT_EQ(client.waitForExit(60000), 0);
        EXPECT_EQ(updateFiles(user), QStringList());
    }

    // A large allowed package that stops coming halfway: the client's memory stays flat while
    // the body streams to disk, and SIGTERM then ends it at once and leaves no file.
    LoopbackHttpServer service;
    ClientProcess::User user;
    ASSERT_TRUE(user.writeSettings(service.port()));
    const QString package = QStringLiteral("/pkg/client-3.0.pkg");
    offerPackage(service, package);
    constexpr int kStreamed = 160 << 20;
    LoopbackHttpServer::Response body = LoopbackHttpServer::ok(QByteArray(kStreamed + (1 << 20), 'p'));
    body.delivery = LoopbackHttpServer::Delivery::StallMidBody;
    body.bodyBytesSent = kStreamed;
    service.setResponse(package, body);

    ClientProcess client(user, onDesktop(desktop));
    ASSERT_TRUE(testsupport::clientIsUp(client));
    const qint64 pid = client.process().processId();
    ASSERT_TRUE(waitWhileRunning([&] { return client.errorText().contains(QStringLiteral("update offer shown")); },
                                 client));
    const qint64 before = residentBytes(pid);
    ASSERT_GT(before, 0);
    ASSERT_NE(acceptOffer(desktop, client), 0u) << client.errorText().right(3000).toStdString();
    qint64 peak = before;
    const bool streamed = waitWhileRunning(
        [&] {
            peak = std::max(peak, residentBytes(pid));
            return receivedBytes(client) >= kStreamed * 3 / 4;
        },
        // Two cores shared with the rest of the suite bring the transfer down to about a MiB a second.
        client, 240000);
    ASSERT_TRUE(streamed) << receivedBytes(client) << " bytes received; " << client.errorText().right(3000).toStdString();
    desktop.keepScreen("update-streaming");
    // Had the body been held in memory, the client would have grown by all of it.
    EXPECT_LT(peak - before, qint64(kStreamed / 4)) << "resident before " << before << ", at most " << peak;

    client.signal(SIGTERM);
    QElapsedTimer ending;
    ending.start();
    EXPECT_EQ(client.waitForExit(60000), 0);
    EXPECT_LT(ending.elapsed(), 10000);
    EXPECT_EQ(updateFiles(user), QStringList());
}

}  // namespace
