#pragma once
// Owns the engine client and stands between it and the application: creates pages as
// child views of a window's host widget, finds them by browser id, places, shows, hides,
// focuses and closes them, and passes every event of the client on to the application's
// BrowserDelegate. The application never touches the engine client.
//
// Main (UI) thread only.

#include "vennic/browser/browser_delegate.h"
#include "vennic/client/client_handler.h"
#include "vennic/client/dictionary_value.h"
#include "vennic/client/engine_types.h"

#include <QRect>

#include <cstdint>
#include <string>

class QWebEngineProfile;

namespace vennic {

class BrowserControl : public ClientHandler::Delegate
{
public:
    // delegate must not be null; it receives every page event until the control is gone.
    explicit BrowserControl(BrowserDelegate *delegate);

    // Creates a page as a child of parent (the widget that hosts a window's pages). The page
    // is reported (OnBrowserCreated) before this returns. -1 when no page was made, also
    // when parent names no live widget.
    int CreateBrowserSync(WindowHandle parent, const std::wstring &url, const QRect &rect,
                          const BrowserSettings &settings, RefPtr<DictionaryValue> extraInfo,
                          QWebEngineProfile *requestContext);
    // The same from the event loop; the page is reported later through OnBrowserCreated.
    void CreateBrowser(WindowHandle parent, const std::wstring &url, const QRect &rect,
                       const BrowserSettings &settings, RefPtr<DictionaryValue> extraInfo,
                       QWebEngineProfile *requestContext);
    // Places the page's view at (x, y, width, height) in its parent and shows it.
    void Show(int browserId, int x, int y, uint64_t width, uint64_t height);
    void Hide(int browserId);
    void SetFocus(int browserId, bool focus);
    RefPtr<Browser> GetBrowser(int browserId) const;
    WindowHandle GetWindowHandle(int browserId) const;
    // The oldest open page, or null.
    RefPtr<Browser> GetAnyBrowser() const;
    // Closes the page after its unload handling; OnBrowserClosing and OnBrowserClosed follow.
    void CloseBrowser(int browserId);

    // ClientHandler::Delegate
    void OnBrowserCreated(RefPtr<Browser> browser) override;
    void OnBrowserClosing(RefPtr<Browser> browser) override;
    void OnBrowserClosed(RefPtr<Browser> browser) override;
    void OnLoadStart(RefPtr<Browser> browser, RefPtr<Frame> frame, TransitionType transition_type) override;
    void OnLoadEnd(RefPtr<Browser> browser, RefPtr<Frame> frame, int httpStatusCode) override;
    void OnSetAddress(RefPtr<Browser> browser, const QString &url) override;
    void OnSetTitle(RefPtr<Browser> browser, const QString &title) override;
    void OnSetFavicon(RefPtr<Browser> browser, RefPtr<Image> image, const QString &icon_url) override;
    void OnSetFullscreen(RefPtr<Browser> browser, bool fullscreen) override;
    void OnConsoleMessage(RefPtr<Browser> browser, LogSeverity level, const QString &message, const QString &source,
                          int line) override;
    void OnLoadError(RefPtr<Frame> frame, int errorCode, const QString &errorText,
                     const QString &failedUrl) override;
    void OnSetLoadingState(RefPtr<Browser> browser, bool isLoading, bool canGoBack, bool canGoForward) override;
    void OnSetDraggableRegions(RefPtr<Browser> browser, const std::vector<DraggableRegion> &regions) override;
    void OnNewPage(RefPtr<Browser> browser, const std::wstring &url) override;
    bool OnNavigateBlocked(RefPtr<Browser> browser, const std::wstring &url, const std::string &postData,
                           const std::string &contentType) override;
    bool OnNewPageBlocked(RefPtr<Browser> browser, const std::wstring &url) override;
    WindowHandle OnBeforPopup(RefPtr<Browser> browser, const QString &target_url, const QString &target_frame_name,
                              WindowOpenDisposition target_disposition, const PopupFeatures &popup_features) override;
    void OnKeyboardEmitted(RefPtr<Browser> browser, int windows_key_code) override;
    bool OnBeforeResourceLoad(RefPtr<Browser> browser, RefPtr<Frame> frame, HeaderMap &headers,
                              RefPtr<PostData> postData) override;
    bool OnResourceResponse(RefPtr<Browser> browser, RefPtr<Frame> frame, RefPtr<Request> request,
                            RefPtr<Response> response, std::vector<uint8_t> &body) override;
    int OnSelectClientCertificate(RefPtr<Browser> browser, bool isProxy, const QString &host, int port,
                                  const X509CertificateList &certificates) override;
    bool OnJSDialog(RefPtr<Browser> browser, const QString &origin_url, JSDialogType dialog_type,
                    const QString &message_text, const QString &default_prompt_text,
                    RefPtr<JSDialogCallback> callback, bool &suppress_message) override;
    bool OnFileDialog(RefPtr<Browser> browser, FileDialogMode mode, const QString &title,
                      const QString &default_file_path, const std::vector<QString> &accept_filters,
                      int selected_accept_filter, RefPtr<FileDialogCallback> callback) override;
    void OnProcessMessageReceived(RefPtr<Browser> browser, RefPtr<Frame> frame, ProcessId source_process,
                                  RefPtr<ProcessMessage> message) override;
    void OnBeforeDownload(RefPtr<Browser> browser, RefPtr<DownloadItem> download_item,
                          const QString &suggested_name, RefPtr<BeforeDownloadCallback> callback) override;
    void OnDownloadUpdated(RefPtr<Browser> browser, RefPtr<DownloadItem> download_item,
                           RefPtr<DownloadItemCallback> callback) override;

    // Detaches the engine client: no event reaches the application after this.
    ~BrowserControl() override;

    BrowserControl(const BrowserControl &) = delete;
    BrowserControl &operator=(const BrowserControl &) = delete;

private:
    bool makeWindowInfo(WindowHandle parent, const QRect &rect, WindowInfo &info) const;

    BrowserDelegate *m_delegate = nullptr;
    RefPtr<ClientHandler> m_clientHandler;
};

}  // namespace vennic
