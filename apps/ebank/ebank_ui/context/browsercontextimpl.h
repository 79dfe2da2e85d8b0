#pragma once

#include "apps/ebank/ebank_ui/context/browsercontext.h"
#include "apps/ebank/ebank_ui/context/popupviewinfo.h"
#include "vennic/browser/browser_delegate.h"

#include <QString>

#include <memory>
#include <string>

class BrowserContextImplPrivate;
class BrowserView;

// The application context of the browser process. There is one: main creates it once the
// Qt shell runs, calls InitEBankView, runs the message loop and deletes it afterwards.
//
// It owns every top-level window (registered under its container handle), the engine's
// page API and the download record. The engine reports every page event to it; it passes
// each page's events to the window the page belongs to. Windows drive their pages through
// it by browser id. Main thread only; nothing is locked.
//
// The current window is the one created or chosen last (the main window at start, a new
// browser or dialog window, the window chosen for a popup) or a browser or dialog window
// that has taken the keyboard focus; none after it closed. New-page requests and the find
// key go to it, and it receives pages whose own window is not known.
class BrowserContextImpl : public vennic::BrowserDelegate, public BrowserContext
{
public:
    BrowserContextImpl();
    ~BrowserContextImpl() override;

    // vennic::BrowserDelegate
    void OnBrowserCreated(vennic::RefPtr<vennic::Browser> browser) override;
    void OnBrowserClosing(vennic::RefPtr<vennic::Browser> browser) override;
    void OnBrowserClosed(vennic::RefPtr<vennic::Browser> browser) override;
    void OnLoadStart(vennic::RefPtr<vennic::Browser> browser, vennic::RefPtr<vennic::Frame> frame,
                     vennic::TransitionType transition_type) override;
    void OnLoadEnd(vennic::RefPtr<vennic::Browser> browser, vennic::RefPtr<vennic::Frame> frame,
                   int httpStatusCode) override;
    void OnSetAddress(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url) override;
    void OnSetTitle(vennic::RefPtr<vennic::Browser> browser, const std::wstring &title) override;
    void OnSetFavicon(vennic::RefPtr<vennic::Browser> browser, vennic::RefPtr<vennic::Image> image,
                      const QString &iconUrl) override;
    void OnSetFullscreen(vennic::RefPtr<vennic::Browser> browser, bool fullscreen) override;
    void OnConsoleMessage(vennic::RefPtr<vennic::Browser> browser, vennic::LogSeverity level,
                          const QString &message, const QString &source, int line) override;
    void OnLoadError(vennic::RefPtr<vennic::Frame> frame, int errorCode, const QString &errorText,
                     const QString &failedUrl) override;
    void OnSetLoadingState(vennic::RefPtr<vennic::Browser> browser, bool isLoading, bool canGoBack,
                           bool canGoForward) override;
    void OnSetDraggableRegions(vennic::RefPtr<vennic::Browser> browser,
                               const std::vector<vennic::DraggableRegion> &regions) override;
    void OnNewPage(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url) override;
    bool OnNavigateBlocked(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url,
                           const std::string &postBody, const std::string &contentType) override;
    bool OnNewPageBlocked(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url) override;
    vennic::WindowHandle OnBeforPopup(vennic::RefPtr<vennic::Browser> browser, const QString &targetUrl,
                                      const QString &targetFrameName, vennic::WindowOpenDisposition disposition,
                                      const vennic::PopupFeatures &features) override;
    void OnPopupCreated(vennic::RefPtr<vennic::Browser> browser) override;
    void OnKeyboardEmitted(vennic::RefPtr<vennic::Browser> browser, int keyCode) override;
    bool OnBeforeResourceLoad(vennic::RefPtr<vennic::Browser> browser, vennic::RefPtr<vennic::Frame> frame,
                              vennic::HeaderMap &headers, vennic::RefPtr<vennic::PostData> postData) override;
    bool OnResourceResponse(vennic::RefPtr<vennic::Browser> browser, vennic::RefPtr<vennic::Frame> frame,
                            vennic::RefPtr<vennic::Request> request, vennic::RefPtr<vennic::Response> response,
                            std::vector<uint8_t> &body) override;
    int OnSelectClientCertificate(vennic::RefPtr<vennic::Browser> browser, bool isProxy, const QString &host,
                                  int port, const vennic::X509CertificateList &certificates) override;
    bool OnJSDialog(vennic::RefPtr<vennic::Browser> browser, const QString &originUrl,
                    vennic::JSDialogType dialogType, const QString &messageText, const QString &defaultPromptText,
                    vennic::RefPtr<vennic::JSDialogCallback> callback, bool &suppressMessage) override;
    bool OnFileDialog(vennic::RefPtr<vennic::Browser> browser, vennic::FileDialogMode mode, const QString &title,
                      const QString &defaultFilePath, const std::vector<QString> &acceptFilters,
                      int selectedAcceptFilter, vennic::RefPtr<vennic::FileDialogCallback> callback) override;
    void OnProcessMessageReceived(vennic::RefPtr<vennic::Browser> browser, vennic::RefPtr<vennic::Frame> frame,
                                  vennic::ProcessId sourceProcess,
                                  vennic::RefPtr<vennic::ProcessMessage> message) override;
    void OnBeforeDownload(vennic::RefPtr<vennic::Browser> browser, vennic::RefPtr<vennic::DownloadItem> downloadItem,
                          const QString &suggestedName,
                          vennic::RefPtr<vennic::BeforeDownloadCallback> callback) override;
    void OnDownloadUpdated(vennic::RefPtr<vennic::Browser> browser, vennic::RefPtr<vennic::DownloadItem> downloadItem,
                           vennic::RefPtr<vennic::DownloadItemCallback> callback) override;

    // BrowserContext
    void CloseView(vennic::WindowHandle handle) override;
    void SetCurrentBrowserView(BrowserView *view) override;
    vennic::WindowHandle CreateNewPopupView(PopupViewInfo &info, vennic::WindowOpenDisposition disposition) override;
    BrowserView *getBrowserViewByHandle(vennic::WindowHandle handle) override;
    int NewPage(vennic::WindowHandle parent, const std::wstring &url, bool flag) override;
    void DelPage(int id) override;
    void ShowPage(int id, int x, int y, int width, int height) override;
    void HidePage(int id) override;
    void LoadURL(int id, const std::wstring &url) override;
    void GoBack(int id) override;
    void GoForward(int id) override;
    void ReLoad(int id) override;
    void InvalidateView(int id, int x, int y, int width, int height) override;
    void UpdateZoom(int id, int step) override;
    void PrintPage(int id) override;
    void ClearCache(int flag, std::function<void()> done) override;
    ReplySender DeferReply() override;

    // Builds the main window, maps the built-in page archives (the shipped one and, when
    // the stored browser configuration names one, the home-page archive) and has the main
    // window load its configured first address in place of url. The main window's handle;
    // null when no main window could be built.
    vennic::WindowHandle InitEBankView(std::wstring url);
    // A new tabbed browser window, now current, loading url when it is not empty.
    vennic::WindowHandle AddNewBrowserView(std::wstring url);
    vennic::WindowHandle AddNewBrowserView(PopupViewInfo &info);
    // A new dialog window, now current, loading url when it is not empty.
    vennic::WindowHandle AddNewDialogView(std::wstring url);
    vennic::WindowHandle AddNewDialogView(PopupViewInfo &info);
    // The window the page belongs to; null when the page has none.
    BrowserView *GetViewByBrowser(vennic::RefPtr<vennic::Browser> browser);
    // The current window's container handle; null when there is no current window.
    vennic::WindowHandle GetBrowserViewHandle();

    BrowserContextImpl(const BrowserContextImpl &) = delete;
    BrowserContextImpl &operator=(const BrowserContextImpl &) = delete;

private:
    friend struct BrowserContextInspector;  // tests read the private record

    void recordPage(const vennic::RefPtr<vennic::Browser> &browser, bool popup);

    std::unique_ptr<BrowserContextImplPrivate> d;
};
