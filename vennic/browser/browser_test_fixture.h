/*
 * Runs real pages in a window and records what they report. PageApiTest builds the window, a
 * container widget and a KovBrowserHost that is given the RecordingDelegate; a test makes a page
 * through the host, the callbacks append to the delegate's event log, and waitFor runs the event
 * loop until the log or a flag shows the awaited state. LocalhostOnLoopback has to change the
 * engine's switches before the first page exists. Callbacks and test code share the UI thread, so
 * asynchronous events arrive only while the event loop runs.
 */
#pragma once
// What the engine tests of the browser control share: a recording delegate, a loopback
// HTTP server and a window with a host widget for pages.

#include "vennic/browser/browser_control.h"
#include "vennic/browser/kov_browser_host.h"
#include "vennic/client/browser_host.h"
#include "testsupport/loopback_http_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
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

// Polls done about every 20 ms; qWait runs the event loop in between, so callbacks and timers can
// make it true. done is checked before the time, so a condition that already holds returns at once
// without handling an event.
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

// The shared loopback server, answering every path no test scripts with a small page.
class LoopbackServer : public testsupport::LoopbackHttpServer
{
public:
    LoopbackServer() { setDefaultResponse(ok("<html><body>ok</body></html>", "text/html")); }

    // The qualified call is needed because this method hides the base class's url.
    QString url(const QString &path = QStringLiteral("/")) const { return LoopbackHttpServer::url(path).toString(); }

    // The requests whose target is exactly path.
    std::vector<Request> requestsFor(const QByteArray &path) const
    {
        std::vector<Request> out;
        for (const Request &r : requests()) {
            // The whole target is compared, so "/a" does not pick up "/a?x=1".
            if (r.target == path)
                out.push_back(r);
        }
        return out;
    }
};

// Records every event; answers popups and dialogs as a test configures it.
class RecordingDelegate : public BrowserDelegate
{
public:
    struct Event {
        std::string name;
        // Stays -1 for an event that came without a browser.
        int browserId = -1;
        std::wstring text;
        // Meaning depends on the event: HTTP status for loadEnd, error code for loadError, key
        // code for key, disposition for beforePopup, type or mode for the dialogs.
        int number = 0;
    };

    // Grows in call order and is not cleared here. To wait for a second load of the same page,
    // compare count(), because has() is already true after the first.
    std::vector<Event> events;
    // Null by default, which cancels popups; a test that wants one sets the widget that is to hold
    // it.
    WindowHandle popupParent = nullptr;
    std::vector<int> popupDispositions;
    std::vector<PopupFeatures> popupFeatures;
    // Dialogs: whether the delegate takes them and how it answers.
    bool takeDialogs = true;
    bool dialogSuccess = true;
    QString promptAnswer;
    std::vector<QString> filesToChoose;
    std::vector<std::pair<int, QString>> dialogs;  // type, message
    QWidget *parentSeenWhileClosing = nullptr;
    // Runs for ordinary pages and popups alike, after the event is in the log.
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
        // Only the id is stored, so the log does not keep a page alive.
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
        // The view should have left its parent by now, so null is the expected value; it also
        // results when the page has no view. A later closing overwrites it.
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
        // This callback is given no browser, so the page is reached through the frame.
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
                              WindowOpenDisposition disposition, const PopupFeatures &features) override
    {
        // Logged before the answer is given, so cancelled popups count too. Both vectors grow
        // together: the same index in each belongs to the same popup.
        add("beforePopup", browser, url.toStdWString(), disposition);
        popupDispositions.push_back(disposition);
        popupFeatures.push_back(features);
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
        // The request keeps its headers, and no event is logged.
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
        // Logged even when takeDialogs is false and the engine shows its own dialog.
        add("jsDialog", browser, message.toStdWString(), type);
        dialogs.emplace_back(type, message);
        if (!takeDialogs)
            return false;
        // Answer from the event loop, as a window's dialog would.
        const bool success = dialogSuccess;
        const QString input = promptAnswer;
        // The answer is captured by value, so changing the fields afterwards does not alter a
        // pending one, and the captured RefPtr holds the callback until the timer fires. The page
        // gets its answer only once the event loop runs.
        QTimer::singleShot(0, [callback, success, input]() { callback->Continue(success, input); });
        return true;
    }
    bool OnFileDialog(RefPtr<Browser> browser, FileDialogMode mode, const QString &, const QString &,
                      const std::vector<QString> &, int, RefPtr<FileDialogCallback> callback) override
    {
        add("fileDialog", browser, {}, mode);
        // Answered within the call, unlike the script dialogs, and without regard to takeDialogs.
        // An empty filesToChoose plays a user who cancels.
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
        // The callback is dropped unused, so the download is announced but does not start.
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

    // The host goes first, while the container and the delegate it reports to still exist.
    // Deleting the window deletes the container with it, and the wait lets deferred deletions and
    // queued events run before the next test.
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

    // Returns the page's id, or -1 when it was not created or logged no loadEnd within the default
    // 15 seconds. Frame and status are not looked at, so a loadEnd with status 404 also yields the
    // id.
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
        // The result comes back asynchronously through the event loop, so waitFor keeps the loop
        // running until the callback sets done.
        browser->GetQtPage()->runJavaScript(code, [&](const QVariant &v) {
            result = v;
            done = true;
        });
        waitFor([&]() { return done; });
        return result;
    }

    // Declared before host and so destroyed after it, since host holds its address.
    RecordingDelegate delegate;
    std::unique_ptr<QWidget> window;
    // Owned by window as its child, so it is not deleted separately.
    QWidget *container = nullptr;
    std::unique_ptr<KovBrowserHost> host;
};

}  // namespace testing_support
}  // namespace vennic
