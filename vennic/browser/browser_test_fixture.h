#pragma once
// What the engine tests of the browser control share: a recording delegate, a loopback
// HTTP server and a window with a host widget for pages.

#include "vennic/browser/browser_control.h"
#include "vennic/browser/kov_browser_host.h"
#include "vennic/client/browser_host.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace vennic {
namespace testing_support {

// The identifying cookie is set for localhost: pin that name to loopback in front of the
// shared rules, before the engine starts (it reads its switches when the first profile is made).
class LocalhostOnLoopback : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        flags.replace("--host-resolver-rules=\"MAP ", "--host-resolver-rules=\"MAP localhost 127.0.0.1, MAP ");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
};

inline bool waitFor(const std::function<bool()> &done, int timeoutMs = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// A one-shot HTTP server on 127.0.0.1 that keeps every request it reads and answers each
// with a small page.
class LoopbackServer
{
public:
    LoopbackServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this]() {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer]() {
                    *buffer += socket->readAll();
                    if (!complete(*buffer))
                        return;
                    requests.push_back(*buffer);
                    const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
                    buffer->clear();
                    const auto route = first.size() > 1 ? routes.find(first[1]) : routes.end();
                    const QByteArray type = route != routes.end() ? route->second.first : QByteArray("text/html");
                    const QByteArray body = route != routes.end() ? route->second.second
                                                                  : QByteArray("<html><body>ok</body></html>");
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nConnection: close\r\n"
                                  "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString &path = QStringLiteral("/")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
    }

    static QByteArray body(const QByteArray &request)
    {
        return request.mid(request.indexOf("\r\n\r\n") + 4);
    }
    static QByteArray header(const QByteArray &request, const QByteArray &name)
    {
        for (const QByteArray &line : request.left(request.indexOf("\r\n\r\n")).split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return QByteArray();
    }
    // The requests for path (first line "GET /path" or "POST /path").
    std::vector<QByteArray> requestsFor(const QByteArray &path) const
    {
        std::vector<QByteArray> out;
        for (const QByteArray &r : requests) {
            const QList<QByteArray> first = r.left(r.indexOf("\r\n")).split(' ');
            if (first.size() > 1 && first[1] == path)
                out.push_back(r);
        }
        return out;
    }

    std::vector<QByteArray> requests;
    // Answers by path: content type and body; every other path gets a small HTML page.
    std::map<QByteArray, std::pair<QByteArray, QByteArray>> routes;

private:
    static bool complete(const QByteArray &data)
    {
        const int end = data.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const QByteArray length = header(data, "Content-Length");
        return length.isEmpty() || data.size() - (end + 4) >= length.toInt();
    }

    QTcpServer m_server;
};

// Records every event; answers popups and dialogs as a test configures it.
class RecordingDelegate : public BrowserDelegate
{
public:
    struct Event {
        std::string name;
        int browserId = -1;
        std::wstring text;
        int number = 0;
    };

    std::vector<Event> events;
    WindowHandle popupParent = nullptr;
    std::vector<int> popupDispositions;
    // Dialogs: whether the delegate takes them and how it answers.
    bool takeDialogs = true;
    bool dialogSuccess = true;
    QString promptAnswer;
    std::vector<QString> filesToChoose;
    std::vector<std::pair<int, QString>> dialogs;  // type, message
    QWidget *parentSeenWhileClosing = nullptr;
    std::function<void(RefPtr<Browser>)> onCreated;

    int count(const std::string &name) const
    {
        int n = 0;
        for (const Event &e : events)
            n += e.name == name;
        return n;
    }
    bool has(const std::string &name, int browserId) const
    {
        for (const Event &e : events) {
            if (e.name == name && e.browserId == browserId)
                return true;
        }
        return false;
    }

    void add(const std::string &name, const RefPtr<Browser> &browser, std::wstring text = {}, int number = 0)
    {
        events.push_back({name, browser ? browser->GetIdentifier() : -1, std::move(text), number});
    }

    void OnBrowserCreated(RefPtr<Browser> browser) override
    {
        add("created", browser);
        if (onCreated)
            onCreated(browser);
    }
    void OnBrowserClosing(RefPtr<Browser> browser) override
    {
        QWidget *view = browser->GetHost()->GetWindowHandle();
        parentSeenWhileClosing = view ? view->parentWidget() : nullptr;
        add("closing", browser);
    }
    void OnBrowserClosed(RefPtr<Browser> browser) override { add("closed", browser); }
    void OnLoadStart(RefPtr<Browser> browser, RefPtr<Frame>, TransitionType) override { add("loadStart", browser); }
    void OnLoadEnd(RefPtr<Browser> browser, RefPtr<Frame>, int status) override
    {
        add("loadEnd", browser, {}, status);
    }
    void OnSetAddress(RefPtr<Browser> browser, const std::wstring &url) override { add("address", browser, url); }
    void OnSetTitle(RefPtr<Browser> browser, const std::wstring &title) override { add("title", browser, title); }
    void OnSetFavicon(RefPtr<Browser> browser, RefPtr<Image>, const QString &) override { add("favicon", browser); }
    void OnSetFullscreen(RefPtr<Browser> browser, bool) override { add("fullscreen", browser); }
    void OnConsoleMessage(RefPtr<Browser> browser, LogSeverity, const QString &message, const QString &, int) override
    {
        add("console", browser, message.toStdWString());
    }
    void OnLoadError(RefPtr<Frame> frame, int code, const QString &, const QString &) override
    {
        add("loadError", frame ? frame->GetBrowser() : nullptr, {}, code);
    }
    void OnSetLoadingState(RefPtr<Browser> browser, bool, bool, bool) override { add("loadingState", browser); }
    void OnSetDraggableRegions(RefPtr<Browser> browser, const std::vector<DraggableRegion> &) override
    {
        add("draggable", browser);
    }
    void OnNewPage(RefPtr<Browser> browser, const std::wstring &url) override { add("newPage", browser, url); }
    bool OnNavigateBlocked(RefPtr<Browser> browser, const std::wstring &url, const std::string &,
                           const std::string &) override
    {
        add("navigateBlocked", browser, url);
        return true;
    }
    bool OnNewPageBlocked(RefPtr<Browser> browser, const std::wstring &url) override
    {
        add("newPageBlocked", browser, url);
        return true;
    }
    WindowHandle OnBeforPopup(RefPtr<Browser> browser, const QString &url, const QString &,
                              WindowOpenDisposition disposition) override
    {
        add("beforePopup", browser, url.toStdWString(), disposition);
        popupDispositions.push_back(disposition);
        return popupParent;
    }
    void OnPopupCreated(RefPtr<Browser> browser) override
    {
        add("popupCreated", browser);
        if (onCreated)
            onCreated(browser);
    }
    void OnKeyboardEmitted(RefPtr<Browser> browser, int keyCode) override { add("key", browser, {}, keyCode); }
    bool OnBeforeResourceLoad(RefPtr<Browser>, RefPtr<Frame>, HeaderMap &, RefPtr<PostData>) override
    {
        return false;
    }
    bool OnResourceResponse(RefPtr<Browser>, RefPtr<Frame>, RefPtr<Request>, RefPtr<Response>,
                            std::vector<uint8_t> &) override
    {
        return false;
    }
    int OnSelectClientCertificate(RefPtr<Browser>, bool, const QString &, int, const X509CertificateList &) override
    {
        return -1;
    }
    bool OnJSDialog(RefPtr<Browser> browser, const QString &, JSDialogType type, const QString &message,
                    const QString &, RefPtr<JSDialogCallback> callback, bool &) override
    {
        add("jsDialog", browser, message.toStdWString(), type);
        dialogs.emplace_back(type, message);
        if (!takeDialogs)
            return false;
        // Answer from the event loop, as a window's dialog would.
        const bool success = dialogSuccess;
        const QString input = promptAnswer;
        QTimer::singleShot(0, [callback, success, input]() { callback->Continue(success, input); });
        return true;
    }
    bool OnFileDialog(RefPtr<Browser> browser, FileDialogMode mode, const QString &, const QString &,
                      const std::vector<QString> &, int, RefPtr<FileDialogCallback> callback) override
    {
        add("fileDialog", browser, {}, mode);
        if (filesToChoose.empty())
            callback->Cancel();
        else
            callback->Continue(0, filesToChoose);
        return true;
    }
    void OnProcessMessageReceived(RefPtr<Browser> browser, RefPtr<Frame>, ProcessId,
                                  RefPtr<ProcessMessage>) override
    {
        add("processMessage", browser);
    }
    void OnBeforeDownload(RefPtr<Browser> browser, RefPtr<DownloadItem>, const QString &,
                          RefPtr<BeforeDownloadCallback>) override
    {
        add("beforeDownload", browser);
    }
    void OnDownloadUpdated(RefPtr<Browser> browser, RefPtr<DownloadItem>, RefPtr<DownloadItemCallback>) override
    {
        add("downloadUpdated", browser);
    }
};

// One window with a host widget for its pages, a recording delegate and the page API.
class PageApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        container = new QWidget(window.get());
        container->setGeometry(0, 0, 800, 600);
        window->show();
        host = std::make_unique<KovBrowserHost>(&delegate);
    }

    void TearDown() override
    {
        host.reset();
        window.reset();
        QTest::qWait(50);
    }

    QWidget *viewOf(int id) const
    {
        RefPtr<Browser> browser = host->GetBrowser(id);
        return browser ? browser->GetHost()->GetWindowHandle() : nullptr;
    }

    int newLoadedPage(const QString &url)
    {
        const int id = host->NewPage(container, url.toStdWString(), BrowserSettings(), false);
        if (id < 0 || !waitFor([&]() { return delegate.has("loadEnd", id); }))
            return -1;
        return id;
    }

    QVariant runScript(int id, const QString &code)
    {
        RefPtr<Browser> browser = host->GetBrowser(id);
        QVariant result;
        bool done = false;
        browser->GetQtPage()->runJavaScript(code, [&](const QVariant &v) {
            result = v;
            done = true;
        });
        waitFor([&]() { return done; });
        return result;
    }

    RecordingDelegate delegate;
    std::unique_ptr<QWidget> window;
    QWidget *container = nullptr;
    std::unique_ptr<KovBrowserHost> host;
};

}  // namespace testing_support
}  // namespace vennic
