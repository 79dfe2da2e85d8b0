#pragma once
// A recording BrowserContext for the main window's tests: it records every call, makes real
// pages through the engine for NewPage and opens fake dialog windows for CreateNewPopupView.

#include "apps/ebank/ebank_ui/context/browsercontext.h"
#include "apps/ebank/ebank_ui/context/browserview.h"
#include "apps/ebank/ebank_ui/context/popupviewinfo.h"
#include "vennic/browser/browser_delegate.h"
#include "vennic/browser/kov_browser_host.h"

#include <QRect>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace mainwindowtest {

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
                  vennic::WindowHandle handle = nullptr, bool flag = true)
        : name(std::move(name)), id(id), url(std::move(url)), rect(rect), handle(handle), flag(flag)
    {
    }
    std::string name;
    int id;
    std::wstring url;
    QRect rect;
    vennic::WindowHandle handle;
    bool flag;
};

// A BrowserContext that records every call and makes real pages for NewPage; page events of
// the engine go to the window under test, as the application context would send them.
class RecordingContext : public BrowserContext, public vennic::BrowserDelegate
{
public:
    RecordingContext() : m_host(new vennic::KovBrowserHost(this)) {}
    ~RecordingContext() override { m_host.reset(); }

    EBankViewImpl *view = nullptr;
    std::vector<Call> calls;
    vennic::RefPtr<vennic::Browser> lastBrowser;

    std::vector<Call> callsNamed(const std::string &name) const
    {
        std::vector<Call> out;
        for (const Call &call : calls) {
            if (call.name == name)
                out.push_back(call);
        }
        return out;
    }
    void closePage(int id) { m_host->DelPage(id); }

    // BrowserContext
    void CloseView(vennic::WindowHandle handle) override
    {
        calls.push_back(Call("CloseView", -1, std::wstring(), QRect(), handle));
    }
    void SetCurrentBrowserView(BrowserView *) override {}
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
        return nullptr;
    }
    // Dialog windows still open; a test drops one to close it.
    std::vector<std::unique_ptr<FakeDialog>> dialogs;
    int NewPage(vennic::WindowHandle parent, const std::wstring &url, bool flag) override
    {
        const size_t index = calls.size();
        calls.push_back(Call("NewPage", -1, url, QRect(), parent, flag));
        // The page is reported (OnBrowserCreated) before NewPage returns.
        const int id = m_host->NewPage(parent, L"about:blank", vennic::BrowserSettings(), flag);
        calls[index].id = id;
        return id;
    }
    void DelPage(int id) override { calls.push_back(Call("DelPage", id)); }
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
    void ClearCache(int flag) override { calls.push_back(Call("ClearCache", flag)); }

    // vennic::BrowserDelegate: created and closed pages go to the window.
    void OnBrowserCreated(vennic::RefPtr<vennic::Browser> browser) override
    {
        lastBrowser = browser;
        if (view)
            view->OnBrowserCreated(browser);
    }
    void OnBrowserClosing(vennic::RefPtr<vennic::Browser>) override {}
    void OnBrowserClosed(vennic::RefPtr<vennic::Browser> browser) override
    {
        if (view)
            view->OnBrowserClosed(browser);
    }
    void OnLoadStart(vennic::RefPtr<vennic::Browser>, vennic::RefPtr<vennic::Frame>, vennic::TransitionType) override {}
    void OnLoadEnd(vennic::RefPtr<vennic::Browser>, vennic::RefPtr<vennic::Frame>, int) override {}
    void OnSetAddress(vennic::RefPtr<vennic::Browser>, const std::wstring &) override {}
    void OnSetTitle(vennic::RefPtr<vennic::Browser>, const std::wstring &) override {}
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
                                      vennic::WindowOpenDisposition) override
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
    int OnSelectClientCertificate(vennic::RefPtr<vennic::Browser>, bool, const QString &, int,
                                  const vennic::X509CertificateList &) override
    {
        return -1;
    }
    bool OnJSDialog(vennic::RefPtr<vennic::Browser>, const QString &, vennic::JSDialogType, const QString &,
                    const QString &, vennic::RefPtr<vennic::JSDialogCallback>, bool &) override
    {
        return false;
    }
    bool OnFileDialog(vennic::RefPtr<vennic::Browser>, vennic::FileDialogMode, const QString &, const QString &,
                      const std::vector<QString> &, int, vennic::RefPtr<vennic::FileDialogCallback>) override
    {
        return false;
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

}  // namespace mainwindowtest
