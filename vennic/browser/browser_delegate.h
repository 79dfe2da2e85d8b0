#pragma once
// The application's receiver of page events. BrowserControl passes every event of the
// engine client on to it; the application context implements it.
//
// Threads: every operation is called on the UI (main) thread. Engine strings are QString,
// wide and narrow strings std::wstring and std::string (UTF-8).

#include "vennic/client/before_download_callback.h"
#include "vennic/client/browser.h"
#include "vennic/client/download_item.h"
#include "vennic/client/download_item_callback.h"
#include "vennic/client/engine_types.h"
#include "vennic/client/file_dialog_callback.h"
#include "vennic/client/frame.h"
#include "vennic/client/image.h"
#include "vennic/client/js_dialog_callback.h"
#include "vennic/client/post_data.h"
#include "vennic/client/process_message.h"
#include "vennic/client/request.h"
#include "vennic/client/response.h"
#include "vennic/client/x509_certificate.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace vennic {

class BrowserDelegate
{
public:
    // A page that is not a popup was created. Pages made through the page API are reported
    // before the creating call returns.
    virtual void OnBrowserCreated(RefPtr<Browser> browser) = 0;
    // The page is closing; its view has just been taken out of its parent view.
    virtual void OnBrowserClosing(RefPtr<Browser> browser) = 0;
    virtual void OnBrowserClosed(RefPtr<Browser> browser) = 0;
    virtual void OnLoadStart(RefPtr<Browser> browser, RefPtr<Frame> frame, TransitionType transition_type) = 0;
    virtual void OnLoadEnd(RefPtr<Browser> browser, RefPtr<Frame> frame, int httpStatusCode) = 0;
    virtual void OnSetAddress(RefPtr<Browser> browser, const std::wstring &url) = 0;
    virtual void OnSetTitle(RefPtr<Browser> browser, const std::wstring &title) = 0;
    virtual void OnSetFavicon(RefPtr<Browser> browser, RefPtr<Image> image, const QString &iconUrl) = 0;
    virtual void OnSetFullscreen(RefPtr<Browser> browser, bool fullscreen) = 0;
    virtual void OnConsoleMessage(RefPtr<Browser> browser, LogSeverity level, const QString &message,
                                  const QString &source, int line) = 0;
    // errorCode is Chromium's network error code (ErrorCode).
    virtual void OnLoadError(RefPtr<Frame> frame, int errorCode, const QString &errorText,
                             const QString &failedUrl) = 0;
    virtual void OnSetLoadingState(RefPtr<Browser> browser, bool isLoading, bool canGoBack, bool canGoForward) = 0;
    virtual void OnSetDraggableRegions(RefPtr<Browser> browser, const std::vector<DraggableRegion> &regions) = 0;
    // A page asks for a new page for url.
    virtual void OnNewPage(RefPtr<Browser> browser, const std::wstring &url) = 0;
    // true cancels the blocked navigation or request, false lets it go on.
    virtual bool OnNavigateBlocked(RefPtr<Browser> browser, const std::wstring &url, const std::string &postBody,
                                   const std::string &contentType) = 0;
    // true: the blocked new page is handled by the application and not opened.
    virtual bool OnNewPageBlocked(RefPtr<Browser> browser, const std::wstring &url) = 0;
    // The view that is to hold the popup's page (the container handle of a window); null
    // cancels the popup. Called before the popup's page exists. features hold the size and
    // place the page asked for its window (window.open's features), as the page gave them.
    virtual WindowHandle OnBeforPopup(RefPtr<Browser> browser, const QString &targetUrl,
                                      const QString &targetFrameName, WindowOpenDisposition disposition,
                                      const PopupFeatures &features) = 0;
    // A popup page was created inside the view OnBeforPopup named.
    virtual void OnPopupCreated(RefPtr<Browser> browser) = 0;
    // A key the application handles (Windows key code).
    virtual void OnKeyboardEmitted(RefPtr<Browser> browser, int keyCode) = 0;
    // true: the changed headers replace the request's.
    virtual bool OnBeforeResourceLoad(RefPtr<Browser> browser, RefPtr<Frame> frame, HeaderMap &headers,
                                      RefPtr<PostData> postData) = 0;
    // true: write the (possibly changed) body now.
    virtual bool OnResourceResponse(RefPtr<Browser> browser, RefPtr<Frame> frame, RefPtr<Request> request,
                                    RefPtr<Response> response, std::vector<uint8_t> &body) = 0;
    // Index of the chosen certificate in certificates, -1 for none.
    virtual int OnSelectClientCertificate(RefPtr<Browser> browser, bool isProxy, const QString &host, int port,
                                          const X509CertificateList &certificates) = 0;
    // true: the delegate runs the dialog and answers through the callback; false lets the
    // engine show its own.
    virtual bool OnJSDialog(RefPtr<Browser> browser, const QString &originUrl, JSDialogType dialogType,
                            const QString &messageText, const QString &defaultPromptText,
                            RefPtr<JSDialogCallback> callback, bool &suppressMessage) = 0;
    virtual bool OnFileDialog(RefPtr<Browser> browser, FileDialogMode mode, const QString &title,
                              const QString &defaultFilePath, const std::vector<QString> &acceptFilters,
                              int selectedAcceptFilter, RefPtr<FileDialogCallback> callback) = 0;
    // A message from a page's script side.
    virtual void OnProcessMessageReceived(RefPtr<Browser> browser, RefPtr<Frame> frame, ProcessId sourceProcess,
                                          RefPtr<ProcessMessage> message) = 0;
    // The download starts only when the delegate continues it through the callback.
    virtual void OnBeforeDownload(RefPtr<Browser> browser, RefPtr<DownloadItem> downloadItem,
                                  const QString &suggestedName, RefPtr<BeforeDownloadCallback> callback) = 0;
    virtual void OnDownloadUpdated(RefPtr<Browser> browser, RefPtr<DownloadItem> downloadItem,
                                   RefPtr<DownloadItemCallback> callback) = 0;

    virtual ~BrowserDelegate() = default;
};

}  // namespace vennic
