#pragma once
// The engine client: the one object that receives every event of every page (popups
// included), completes what it completes itself and hands the rest to its Delegate.
//
// Threads: every notification reaches the delegate on the UI (main) thread; a Notify*
// operation called on another thread re-posts itself there. Qt WebEngine calls the request
// interceptor and the scheme handlers on the main thread too, so the request hooks also
// reach the delegate there.

#include "vennic/client/browser.h"
#include "vennic/client/download_item.h"
#include "vennic/client/download_item_callback.h"
#include "vennic/client/before_download_callback.h"
#include "vennic/client/engine_types.h"
#include "vennic/client/file_dialog_callback.h"
#include "vennic/client/frame.h"
#include "vennic/client/image.h"
#include "vennic/client/js_dialog_callback.h"
#include "vennic/client/post_data.h"
#include "vennic/client/process_message.h"
#include "vennic/client/request.h"
#include "vennic/client/request_callback.h"
#include "vennic/client/response.h"
#include "vennic/client/select_client_certificate_callback.h"
#include "vennic/client/x509_certificate.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QObject;
class QWebEngineDownloadItem;
class QWebEngineProfile;

namespace vennic {

class CryptoReplaceResponseFilter;
class MessageRouter;

class ClientHandler : public std::enable_shared_from_this<ClientHandler> {
public:
    // The receiver of every page event. Engine strings are QString, wide and narrow strings
    // are std::wstring and std::string.
    class Delegate {
    public:
        virtual ~Delegate() = default;

        virtual void OnBrowserCreated(RefPtr<Browser> browser) = 0;
        virtual void OnBrowserClosing(RefPtr<Browser> browser) = 0;
        virtual void OnBrowserClosed(RefPtr<Browser> browser) = 0;
        virtual void OnLoadStart(RefPtr<Browser> browser, RefPtr<Frame> frame, TransitionType transition_type) = 0;
        // Qt WebEngine gives no HTTP status: 200 for a load that succeeded, 0 after a load
        // error (the engine's error page has loaded).
        virtual void OnLoadEnd(RefPtr<Browser> browser, RefPtr<Frame> frame, int httpStatusCode) = 0;
        virtual void OnSetAddress(RefPtr<Browser> browser, const QString &url) = 0;
        virtual void OnSetTitle(RefPtr<Browser> browser, const QString &title) = 0;
        virtual void OnSetFavicon(RefPtr<Browser> browser, RefPtr<Image> image, const QString &icon_url) = 0;
        virtual void OnSetFullscreen(RefPtr<Browser> browser, bool fullscreen) = 0;
        virtual void OnConsoleMessage(RefPtr<Browser> browser, LogSeverity level, const QString &message,
                                      const QString &source, int line) = 0;
        virtual void OnLoadError(RefPtr<Frame> frame, int errorCode, const QString &errorText,
                                 const QString &failedUrl) = 0;
        virtual void OnSetLoadingState(RefPtr<Browser> browser, bool isLoading, bool canGoBack,
                                       bool canGoForward) = 0;
        virtual void OnSetDraggableRegions(RefPtr<Browser> browser,
                                           const std::vector<DraggableRegion> &regions) = 0;
        virtual void OnNewPage(RefPtr<Browser> browser, const std::wstring &url) = 0;
        // true cancels the blocked navigation or request. Called from the request
        // interceptor: answer at once, open no dialog. Qt gives no request body or headers: a
        // form post carries the fields its page posted (URL-encoded and plain-text forms),
        // other requests carry none.
        virtual bool OnNavigateBlocked(RefPtr<Browser> browser, const std::wstring &url, const std::string &postData,
                                       const std::string &contentType) = 0;
        // true: the application has taken the blocked new page.
        virtual bool OnNewPageBlocked(RefPtr<Browser> browser, const std::wstring &url) = 0;
        // The view that is to hold the popup's page; null cancels the popup. popup_features
        // hold the size and place the page asked for its window.
        virtual WindowHandle OnBeforPopup(RefPtr<Browser> browser, const QString &target_url,
                                          const QString &target_frame_name,
                                          WindowOpenDisposition target_disposition,
                                          const PopupFeatures &popup_features) = 0;
        virtual void OnKeyboardEmitted(RefPtr<Browser> browser, int windows_key_code) = 0;
        // true: the changed headers replace the request's. For a page's XMLHttpRequest or
        // fetch the map holds the headers the page set (and the content type its body
        // implies) and postData its body; for other requests Qt shows neither: the map starts
        // empty, and headers set in it are added to the request.
        virtual bool OnBeforeResourceLoad(RefPtr<Browser> browser, RefPtr<Frame> frame, HeaderMap &headers,
                                          RefPtr<PostData> postData) = 0;
        // The whole body of a response to a page's XMLHttpRequest or fetch that left marked
        // "usesecbody"; the page receives body as the delegate leaves it, whatever the answer.
        virtual bool OnResourceResponse(RefPtr<Browser> browser, RefPtr<Frame> frame, RefPtr<Request> request,
                                        RefPtr<Response> response, std::vector<uint8_t> &body) = 0;
        // Index of the chosen certificate in certificates, -1 for none.
        virtual int OnSelectClientCertificate(RefPtr<Browser> browser, bool isProxy, const QString &host, int port,
                                              const X509CertificateList &certificates) = 0;
        // true: the delegate runs the dialog and answers through the callback.
        virtual bool OnJSDialog(RefPtr<Browser> browser, const QString &origin_url, JSDialogType dialog_type,
                                const QString &message_text, const QString &default_prompt_text,
                                RefPtr<JSDialogCallback> callback, bool &suppress_message) = 0;
        virtual bool OnFileDialog(RefPtr<Browser> browser, FileDialogMode mode, const QString &title,
                                  const QString &default_file_path, const std::vector<QString> &accept_filters,
                                  int selected_accept_filter, RefPtr<FileDialogCallback> callback) = 0;
        virtual void OnProcessMessageReceived(RefPtr<Browser> browser, RefPtr<Frame> frame,
                                              ProcessId source_process, RefPtr<ProcessMessage> message) = 0;
        // The download starts only when callback->Continue is called before this returns
        // (Qt drops a download that is not accepted while it is announced).
        virtual void OnBeforeDownload(RefPtr<Browser> browser, RefPtr<DownloadItem> download_item,
                                      const QString &suggested_name, RefPtr<BeforeDownloadCallback> callback) = 0;
        virtual void OnDownloadUpdated(RefPtr<Browser> browser, RefPtr<DownloadItem> download_item,
                                       RefPtr<DownloadItemCallback> callback) = 0;
    };

    // Uses profile for pages made without a profile of their own (null: the one
    // BrowserManager hands out) and installs the archive scheme handlers on every profile.
    // Must be held by a RefPtr (std::make_shared).
    explicit ClientHandler(Delegate *delegate, QWebEngineProfile *profile = nullptr);
    ~ClientHandler();
    ClientHandler(const ClientHandler &) = delete;
    ClientHandler &operator=(const ClientHandler &) = delete;

    // Forgets the delegate and the listed browsers (UI thread; re-posts itself from others).
    void DetachDelegate();
    Delegate *GetDelegate() const;
    QWebEngineProfile *GetProfile() const;
    // Every page whose creation was reported and whose close has not completed, oldest first.
    const std::vector<RefPtr<Browser>> &GetBrowserList() const;
    // Whether the message router exists (it does while a page is listed).
    bool HasMessageRouter() const;

    // Notifications: thread-safe, delivered on the UI thread.
    void NotifyProcessMessageReceived(RefPtr<Browser> browser, RefPtr<Frame> frame, ProcessId source_process,
                                      RefPtr<ProcessMessage> message);
    void NotifyNewTab(RefPtr<Browser> browser, const QString &url);
    void NotifyAddress(RefPtr<Browser> browser, const QString &url);
    void NotifyTitle(RefPtr<Browser> browser, const QString &title);
    void NotifyFullscreen(RefPtr<Browser> browser, bool fullscreen);
    void NotifyConsoleMessage(RefPtr<Browser> browser, LogSeverity level, const QString &message,
                              const QString &source, int line);
    void NotifyAutoResize(RefPtr<Browser> browser, const QSize &new_size);
    void NotifyDraggableRegions(RefPtr<Browser> browser, const std::vector<DraggableRegion> &regions);
    void NotifyBrowserCreated(RefPtr<Browser> browser);
    void NotifyBrowserClosing(RefPtr<Browser> browser);
    void NotifyBrowserClosed(RefPtr<Browser> browser);
    void NotifyLoadingState(RefPtr<Browser> browser, bool isLoading, bool canGoBack, bool canGoForward);
    void NotifyLoadError(RefPtr<Frame> frame, int errorCode, const QString &errorText, const QString &failedUrl);
    void OnSetFavicon(RefPtr<Browser> browser, RefPtr<Image> image, const QString &icon_url);

    // Process messages from a page's script side. Answers whether the router took it (never).
    bool OnProcessMessageReceived(RefPtr<Browser> browser, RefPtr<Frame> frame, ProcessId source_process,
                                  RefPtr<ProcessMessage> message);

    // Life span, display and load callbacks (UI thread), fed by the page adapters.
    void OnAfterCreated(RefPtr<Browser> browser);
    bool DoClose(RefPtr<Browser> browser);
    void OnBeforeClose(RefPtr<Browser> browser);
    void OnAddressChange(RefPtr<Browser> browser, RefPtr<Frame> frame, const QString &url);
    void OnTitleChange(RefPtr<Browser> browser, const QString &title);
    void OnFaviconURLChange(RefPtr<Browser> browser, const std::vector<QString> &icon_urls);
    void OnFullscreenModeChange(RefPtr<Browser> browser, bool fullscreen);
    bool OnConsoleMessage(RefPtr<Browser> browser, LogSeverity level, const QString &message, const QString &source,
                          int line);
    void OnLoadingStateChange(RefPtr<Browser> browser, bool isLoading, bool canGoBack, bool canGoForward);
    void OnLoadStart(RefPtr<Browser> browser, RefPtr<Frame> frame, TransitionType transition_type);
    void OnLoadEnd(RefPtr<Browser> browser, RefPtr<Frame> frame, int httpStatusCode);
    void OnLoadError(RefPtr<Browser> browser, RefPtr<Frame> frame, int errorCode, const QString &errorText,
                     const QString &failedUrl);
    bool OnSetFocus(RefPtr<Browser> browser);
    void OnGotFocus(RefPtr<Browser> browser);
    // true refuses a drag into the page.
    bool OnDragEnter(RefPtr<Browser> browser);
    void OnBeforeDownload(RefPtr<Browser> browser, RefPtr<DownloadItem> download_item, const QString &suggested_name,
                          RefPtr<BeforeDownloadCallback> callback);
    void OnDownloadUpdated(RefPtr<Browser> browser, RefPtr<DownloadItem> download_item,
                           RefPtr<DownloadItemCallback> callback);

    // Popups and dialogs (UI thread).
    // true when the popup goes ahead; window_info then names its parent view.
    bool CreatePopupWindow(RefPtr<Browser> browser, const QString &target_url, const QString &target_frame_name,
                           WindowOpenDisposition target_disposition, const PopupFeatures &popup_features,
                           WindowInfo &window_info);
    bool OnJSDialog(RefPtr<Browser> browser, const QString &origin_url, JSDialogType dialog_type,
                    const QString &message_text, const QString &default_prompt_text,
                    RefPtr<JSDialogCallback> callback, bool &suppress_message);
    bool OnFileDialog(RefPtr<Browser> browser, FileDialogMode mode, const QString &title,
                      const QString &default_file_path, const std::vector<QString> &accept_filters,
                      int selected_accept_filter, RefPtr<FileDialogCallback> callback);

    // Request policy.
    // true cancels the navigation.
    bool OnBeforeBrowse(RefPtr<Browser> browser, RefPtr<Frame> frame, RefPtr<Request> request, bool user_gesture,
                        bool is_redirect);
    // true cancels (new foreground and background tabs open nowhere).
    bool OnOpenURLFromTab(RefPtr<Browser> browser, RefPtr<Frame> frame, const QString &target_url,
                          WindowOpenDisposition target_disposition, bool user_gesture);
    // Header hook, blocked POST, URL replace list, archive hosts; the request's URL may be
    // rewritten, to the archive scheme when an archive holds it and the page has no archive
    // interception (the fallback).
    ReturnValue OnBeforeResourceLoad(RefPtr<Browser> browser, RefPtr<Frame> frame, RefPtr<Request> request);
    // The request-header hook alone, for a request whose headers and body the page's script
    // shows before it leaves: true when the delegate's headers are now the request's.
    bool RunRequestHeaderHook(RefPtr<Browser> browser, RefPtr<Frame> frame, RefPtr<Request> request);
    // Runs a whole response body through the body filter, when one applies to the request;
    // false (body untouched) when none does.
    bool FilterResponseBody(RefPtr<Browser> browser, RefPtr<Frame> frame, RefPtr<Request> request,
                            RefPtr<Response> response, std::vector<uint8_t> &body);
    bool GetAuthCredentials(RefPtr<Browser> browser, const QString &origin_url, bool isProxy, const QString &host,
                            int port, const QString &realm, const QString &scheme);
    bool OnQuotaRequest(RefPtr<Browser> browser, const QString &origin_url, int64_t new_size,
                        RefPtr<RequestCallback> callback);
    // Always false: certificate errors are never overridden.
    bool OnCertificateError(RefPtr<Browser> browser, int cert_error, const QString &request_url);
    bool OnSelectClientCertificate(RefPtr<Browser> browser, bool isProxy, const QString &host, int port,
                                   const X509CertificateList &certificates,
                                   RefPtr<SelectClientCertificateCallback> callback);
    void OnRenderProcessTerminated(RefPtr<Browser> browser, TerminationStatus status);
    void OnDocumentAvailableInMainFrame(RefPtr<Browser> browser);
    // Null when no body filter applies to the request.
    RefPtr<CryptoReplaceResponseFilter> GetResourceResponseFilter(RefPtr<Browser> browser, RefPtr<Frame> frame,
                                                                  RefPtr<Request> request,
                                                                  RefPtr<Response> response);
    bool OnResourceResponse(RefPtr<Browser> browser, RefPtr<Frame> frame, RefPtr<Request> request,
                            RefPtr<Response> response);
    // A URL whose scheme the engine cannot load; allow_os_execution is set when the system
    // may open it (only after a user gesture).
    void OnProtocolExecution(RefPtr<Browser> browser, RefPtr<Frame> frame, RefPtr<Request> request,
                             bool user_gesture, bool &allow_os_execution);

private:
    void watchDownloads(QWebEngineProfile *profile);
    void onDownloadRequested(QWebEngineDownloadItem *item);
    bool onUiThread() const;
    template <class F>
    void postToUi(F &&task);
    void releaseRouter();

    Delegate *m_delegate = nullptr;
    QWebEngineProfile *m_profile = nullptr;
    std::vector<RefPtr<Browser>> m_browserList;
    std::unique_ptr<MessageRouter> m_messageRouter;
    RefPtr<X509Certificate> m_lastCertificate;
    int32_t m_lastCertificateIndex = -1;
    QString m_lastCertificateHost;
    std::wstring m_pendingBlockedUrl;
    std::mutex m_pendingLock;
    // Owns the connections to the profiles' download signals.
    std::unique_ptr<QObject> m_context;
    std::vector<QWebEngineProfile *> m_watched;
    // Serialises the request hooks against DetachDelegate.
    mutable std::recursive_mutex m_delegateLock;
};

}  // namespace vennic
