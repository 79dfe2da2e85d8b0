#pragma once
// The windows' tests share this context: it records every call a window makes on it, makes
// real pages through the engine's page API for NewPage (offscreen, on about:blank), and sends
// the engine's page events and dialogs to the window under test as the application context
// does. CreateNewPopupView opens fake dialog windows.

#include "apps/ebank/ebank_ui/context/browsercontext.h"
#include "apps/ebank/ebank_ui/context/browserview.h"
#include "apps/ebank/ebank_ui/context/popupviewinfo.h"
#include "vennic/browser/browser_delegate.h"
#include "vennic/browser/kov_browser_host.h"

#include <QPointer>
#include <QRect>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace windowtest {

// A dialog window the context opened: counts how often it was shown again.
class FakeDialog : public QWidget, public BrowserView
{
public:
    explicit FakeDialog(PopupViewInfo info) : info(std::move(info)) {}
    vennic::WindowHandle GetContanierHandle() override { return this; }
    void showHideWindow() override { ++shownAgain; }
    PopupViewInfo info;
    int shownAgain = 0;
};

// One call the window made on its context.
struct Call {
    explicit Call(std::string name, int id = -1, std::wstring url = std::wstring(), QRect rect = QRect(),
                  vennic::WindowHandle handle = nullptr, bool flag = true, BrowserView *view = nullptr)
        : name(std::move(name)), id(id), url(std::move(url)), rect(rect), handle(handle), flag(flag), view(view)
    {
    }
    std::string name;
    int id;
    std::wstring url;
    QRect rect;
    vennic::WindowHandle handle;
    bool flag;
    BrowserView *view;
};

// Window: the class of the window under test (a QObject and a BrowserView).
template <class Window>
class RecordingContext : public BrowserContext, public vennic::BrowserDelegate
{
public:
    RecordingContext() : m_host(new vennic::KovBrowserHost(this)) {}
    // Pages still open close with the engine's host; their close finds the window or not.
    ~RecordingContext() override { m_host.reset(); }

    // The window under test; null once it is gone.
    QPointer<Window> view;
    // Windows the context knows besides view and its dialogs (getBrowserViewByHandle).
    std::vector<BrowserView *> otherViews;
    // Dialog windows still open; a test drops one to close it.
    std::vector<std::unique_ptr<FakeDialog>> dialogs;
    std::vector<Call> calls;
    // The pages alive, by browser id; the last page made; the last title a page set.
    std::map<int, vennic::RefPtr<vennic::Browser>> browsers;
    vennic::RefPtr<vennic::Browser> lastBrowser;
    std::wstring lastTitle;
    // false: NewPage makes no page, as when the engine fails.
    bool makePages = true;
    // false: DelPage is only recorded; the test closes the page itself (closePage).
    bool closeOnDelPage = true;
    // true: CloseView of the window's handle destroys it on the next turn of the loop.
    bool destroyOnCloseView = false;
    // false: the pages' titles stay here (lastTitle) and do not reach the window.
    bool forwardTitles = true;

    std::vector<Call> callsNamed(const std::string &name) const
    {
        std::vector<Call> out;
        for (const Call &call : calls) {
            if (call.name == name)
                out.push_back(call);
        }
        return out;
    }
    std::vector<int> idsOf(const std::string &name) const
    {
        std::vector<int> ids;
        for (const Call &call : callsNamed(name))
            ids.push_back(call.id);
        return ids;
    }
    // Closes the page as the engine would, whether or not the window asked.
    void closePage(int id) { m_host->DelPage(id); }
    void runScript(int id, const QString &script)
    {
        auto it = browsers.find(id);
        if (it != browsers.end())
            it->second->GetMainFrame()->ExecuteJavaScript(script, QString(), 0);
    }
    // Asks the window for its page and waits until the engine has reported and placed it; the
    // page's browser id, -1 when none came.
    int createPage()
    {
        const size_t before = callsNamed("ShowPage").size();
        view->LoadUrl(L"about:blank");
        const bool shown = QTest::qWaitFor([&] { return callsNamed("ShowPage").size() > before; }, 10000);
        EXPECT_TRUE(shown);
        return shown ? callsNamed("ShowPage").back().id : -1;
    }
    // Closes the page earlier, then page: only page's close has the window ask to be closed
    // (CloseView of its handle, once).
    void expectWindowGoesWithPageOnly(int earlier, int page)
    {
        closePage(earlier);
        QTest::qWait(300);
        EXPECT_TRUE(callsNamed("CloseView").empty());
        closePage(page);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !callsNamed("CloseView").empty(); }, 10000));
        ASSERT_EQ(callsNamed("CloseView").size(), 1u);
        EXPECT_EQ(callsNamed("CloseView").front().handle, view->GetContanierHandle());
    }
    // A page made outside the window, as the engine makes a popup.
    vennic::RefPtr<vennic::Browser> makeLoosePage()
    {
        Window *target = view;
        view = nullptr;  // its creation is not the window's
        const int id = m_host->NewPage(target->GetContanierHandle(), L"about:blank", vennic::BrowserSettings(), false);
        view = target;
        return browsers[id];
    }

    // BrowserContext
    void CloseView(vennic::WindowHandle handle) override
    {
        calls.push_back(Call("CloseView", -1, std::wstring(), QRect(), handle));
        if (destroyOnCloseView && view && handle == view->GetContanierHandle()) {
            QPointer<Window> closing = view;
            view = nullptr;
            QTimer::singleShot(0, [closing] { delete closing.data(); });
        }
    }
    void SetCurrentBrowserView(BrowserView *current) override
    {
        calls.push_back(Call("SetCurrentBrowserView", -1, std::wstring(), QRect(), nullptr, true, current));
    }
    vennic::WindowHandle CreateNewPopupView(PopupViewInfo &info, vennic::WindowOpenDisposition disposition) override
    {
        calls.push_back(Call("CreateNewPopupView", int(disposition), info.url));
        dialogs.emplace_back(new FakeDialog(info));
        return dialogs.back().get();
    }
    BrowserView *getBrowserViewByHandle(vennic::WindowHandle handle) override
    {
        for (const auto &dialog : dialogs) {
            if (dialog.get() == handle)
                return dialog.get();
        }
        for (BrowserView *other : otherViews) {
            if (other->GetContanierHandle() == handle)
                return other;
        }
        return view && handle == view->GetContanierHandle() ? view.data() : nullptr;
    }
    int NewPage(vennic::WindowHandle parent, const std::wstring &url, bool flag) override
    {
        const size_t index = calls.size();
        calls.push_back(Call("NewPage", -1, url, QRect(), parent, flag));
        if (!makePages)
            return -1;
        // The page is reported (OnBrowserCreated) before NewPage returns.
        const int id = m_host->NewPage(parent, L"about:blank", vennic::BrowserSettings(), flag);
        calls[index].id = id;
        return id;
    }
    // Closes the page as the application context does: the engine reports it later.
    void DelPage(int id) override
    {
        calls.push_back(Call("DelPage", id));
        if (closeOnDelPage)
            m_host->DelPage(id);
    }
    void ShowPage(int id, int x, int y, int width, int height) override
    {
        calls.push_back(Call("ShowPage", id, std::wstring(), QRect(x, y, width, height)));
    }
    void HidePage(int id) override { calls.push_back(Call("HidePage", id)); }
    void LoadURL(int id, const std::wstring &url) override { calls.push_back(Call("LoadURL", id, url)); }
    void GoBack(int id) override { calls.push_back(Call("GoBack", id)); }
    void GoForward(int id) override { calls.push_back(Call("GoForward", id)); }
    void ReLoad(int id) override { calls.push_back(Call("ReLoad", id)); }
    void InvalidateView(int id, int x, int y, int width, int height) override
    {
        calls.push_back(Call("InvalidateView", id, std::wstring(), QRect(x, y, width, height)));
    }
    void UpdateZoom(int id, int) override { calls.push_back(Call("UpdateZoom", id)); }
    void PrintPage(int id) override { calls.push_back(Call("PrintPage", id)); }
    // Clearing ends at once, or, with clearingAnswersLate, when the test runs what waits in
    // clearingsWaiting (an engine that answers late).
    void ClearCache(int flag, std::function<void()> done) override
    {
        calls.push_back(Call("ClearCache", flag));
        if (clearingAnswersLate)
            clearingsWaiting.push_back(std::move(done));
        else if (done)
            done();
    }
    bool clearingAnswersLate = false;
    std::vector<std::function<void()>> clearingsWaiting;

    // vennic::BrowserDelegate: the window's page events and dialogs go to it.
    void OnBrowserCreated(vennic::RefPtr<vennic::Browser> browser) override
    {
        browsers[browser->GetIdentifier()] = browser;
        lastBrowser = browser;
        if (view)
            view->OnBrowserCreated(browser);
    }
    void OnBrowserClosing(vennic::RefPtr<vennic::Browser> browser) override
    {
        if (view)
            view->OnBrowserClosing(browser);
    }
    void OnBrowserClosed(vennic::RefPtr<vennic::Browser> browser) override
    {
        browsers.erase(browser->GetIdentifier());
        if (view)
            view->OnBrowserClosed(browser);
    }
    void OnLoadStart(vennic::RefPtr<vennic::Browser>, vennic::RefPtr<vennic::Frame>, vennic::TransitionType) override {}
    void OnLoadEnd(vennic::RefPtr<vennic::Browser>, vennic::RefPtr<vennic::Frame>, int) override {}
    void OnSetAddress(vennic::RefPtr<vennic::Browser>, const std::wstring &) override {}
    void OnSetTitle(vennic::RefPtr<vennic::Browser> browser, const std::wstring &title) override
    {
        lastTitle = title;
        if (view && forwardTitles)
            view->OnSetTitle(browser, title);
    }
    void OnSetFavicon(vennic::RefPtr<vennic::Browser>, vennic::RefPtr<vennic::Image>, const QString &) override {}
    void OnSetFullscreen(vennic::RefPtr<vennic::Browser>, bool) override {}
    void OnConsoleMessage(vennic::RefPtr<vennic::Browser>, vennic::LogSeverity, const QString &, const QString &,
                          int) override
    {
    }
    void OnLoadError(vennic::RefPtr<vennic::Frame>, int, const QString &, const QString &) override {}
    void OnSetLoadingState(vennic::RefPtr<vennic::Browser>, bool, bool, bool) override {}
    void OnSetDraggableRegions(vennic::RefPtr<vennic::Browser>, const std::vector<vennic::DraggableRegion> &) override
    {
    }
    void OnNewPage(vennic::RefPtr<vennic::Browser>, const std::wstring &) override {}
    bool OnNavigateBlocked(vennic::RefPtr<vennic::Browser>, const std::wstring &, const std::string &,
                           const std::string &) override
    {
        return false;
    }
    bool OnNewPageBlocked(vennic::RefPtr<vennic::Browser>, const std::wstring &) override { return false; }
    vennic::WindowHandle OnBeforPopup(vennic::RefPtr<vennic::Browser>, const QString &, const QString &,
                                      vennic::WindowOpenDisposition, const vennic::PopupFeatures &) override
    {
        return nullptr;
    }
    void OnPopupCreated(vennic::RefPtr<vennic::Browser>) override {}
    void OnKeyboardEmitted(vennic::RefPtr<vennic::Browser>, int) override {}
    bool OnBeforeResourceLoad(vennic::RefPtr<vennic::Browser>, vennic::RefPtr<vennic::Frame>, vennic::HeaderMap &,
                              vennic::RefPtr<vennic::PostData>) override
    {
        return false;
    }
    bool OnResourceResponse(vennic::RefPtr<vennic::Browser>, vennic::RefPtr<vennic::Frame>,
                            vennic::RefPtr<vennic::Request>, vennic::RefPtr<vennic::Response>,
                            std::vector<uint8_t> &) override
    {
        return false;
    }
    int OnSelectClientCertificate(vennic::RefPtr<vennic::Browser> browser, bool isProxy, const QString &host,
                                  int port, const vennic::X509CertificateList &certificates) override
    {
        return view ? view->OnSelectClientCertificate(browser, isProxy, host, port, certificates) : -1;
    }
    bool OnJSDialog(vennic::RefPtr<vennic::Browser> browser, const QString &origin, vennic::JSDialogType type,
                    const QString &message, const QString &prompt, vennic::RefPtr<vennic::JSDialogCallback> callback,
                    bool &suppress) override
    {
        return view && view->OnJSDialog(browser, origin, type, message, prompt, callback, suppress);
    }
    bool OnFileDialog(vennic::RefPtr<vennic::Browser> browser, vennic::FileDialogMode mode, const QString &title,
                      const QString &path, const std::vector<QString> &filters, int filter,
                      vennic::RefPtr<vennic::FileDialogCallback> callback) override
    {
        return view && view->OnFileDialog(browser, mode, title, path, filters, filter, callback);
    }
    void OnProcessMessageReceived(vennic::RefPtr<vennic::Browser>, vennic::RefPtr<vennic::Frame>, vennic::ProcessId,
                                  vennic::RefPtr<vennic::ProcessMessage>) override
    {
    }
    void OnBeforeDownload(vennic::RefPtr<vennic::Browser>, vennic::RefPtr<vennic::DownloadItem>, const QString &,
                          vennic::RefPtr<vennic::BeforeDownloadCallback>) override
    {
    }
    void OnDownloadUpdated(vennic::RefPtr<vennic::Browser>, vennic::RefPtr<vennic::DownloadItem>,
                           vennic::RefPtr<vennic::DownloadItemCallback>) override
    {
    }

private:
    std::unique_ptr<vennic::KovBrowserHost> m_host;
};

}  // namespace windowtest
