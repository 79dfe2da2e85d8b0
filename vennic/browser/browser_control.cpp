/*
 * Turns browser ids into live pages and relays page events to the application. A call from the
 * application brings an id, which GetBrowser looks up in the client handler's list before the
 * method acts on that page's host; an id that is not found ends the call without effect. Events
 * run the other way: the client handler calls the methods here, which hand the arguments to
 * m_delegate or, without one, give a neutral answer such as false, null or -1. Creation, closing
 * and the popup question do some work of their own around the relay.
 */
#include "vennic/browser/browser_control.h"

#include "vennic/browser/page_input_handler.h"
#include "vennic/client/browser_host.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace vennic {
namespace {

// Sizes arrive as 64-bit values, and the cast keeps only what fits an int, so the clamp has to
// come first. 4294967296 would be cast to 0; here it becomes QWIDGETSIZE_MAX, which is 16777215 in
// Qt. An ordinary size such as 800 passes unchanged.
int toCoordinate(uint64_t size)
{
    return static_cast<int>(std::min<uint64_t>(size, QWIDGETSIZE_MAX));
}

// A shown page takes the keyboard focus only when its window is active and nothing else in
// that window holds the focus: showing happens on every resize and tab switch, and must not
// pull the focus away from the tab bar or an edit field of the window.
bool mayTakeFocus(const QWidget *view)
{
    // The null test stands first because the window is reached through view. It lets Show ask
    // about a page that has no view.
    if (!view || !view->window()->isActiveWindow())
        return false;
    const QWidget *focus = QApplication::focusWidget();
    // The focus may sit on a child widget of the view instead of the view itself, so both count as
    // the page's own. A focus on a sibling, such as a tab bar, gives false.
    return !focus || focus == view || view->isAncestorOf(focus);
}

// Window handles come from the application: a page or popup is placed only in a live widget.
bool isLiveWidget(WindowHandle handle)
{
    // Compares addresses only and does not read through handle, so a pointer to a widget already
    // deleted can be asked about. Null gives false, since the list holds existing widgets;
    // makeWindowInfo, which accepts null, tests for it before calling.
    return QApplication::allWidgets().contains(handle);
}

}  // namespace

BrowserControl::BrowserControl(BrowserDelegate *delegate) : m_delegate(delegate)
{
    // qFatal ends the process, so no client handler is made for a control that has no receiver.
    if (!m_delegate)
        qFatal("Check failed: m_delegate.");
    // The handler is given a plain pointer to this control, which is why the destructor has to
    // detach it.
    m_clientHandler = std::make_shared<ClientHandler>(this);
}

BrowserControl::~BrowserControl()
{
    // The handler is passed to BrowserHost with each creation, so dropping the reference here need
    // not destroy it. Detaching first keeps a handler that lives on from calling into a destroyed
    // control.
    if (m_clientHandler) {
        m_clientHandler->DetachDelegate();
        m_clientHandler.reset();
    }
}

// A null parent is accepted and stored as it is; only a non-null handle that names no live widget
// is refused. On refusal info is left untouched, so a caller must not use it after false.
bool BrowserControl::makeWindowInfo(WindowHandle parent, const QRect &rect, WindowInfo &info) const
{
    if (parent && !isLiveWidget(parent))
        return false;
    info.parent_view = parent;
    info.bounds = rect;
    info.hidden = false;
    return true;
}

int BrowserControl::CreateBrowserSync(WindowHandle parent, const std::wstring &url, const QRect &rect,
                                      const BrowserSettings &settings, RefPtr<DictionaryValue> extraInfo,
                                      QWebEngineProfile *requestContext)
{
    WindowInfo info;
    if (!m_clientHandler || !makeWindowInfo(parent, rect, info))
        return -1;
    RefPtr<Browser> browser = BrowserHost::CreateBrowserSync(info, m_clientHandler, QString::fromStdWString(url),
                                                             settings, extraInfo, requestContext);
    // The host may return no browser even for a valid parent. That case and a refused parent give
    // the same -1, so the caller cannot tell them apart.
    return browser ? browser->GetIdentifier() : -1;
}

void BrowserControl::CreateBrowser(WindowHandle parent, const std::wstring &url, const QRect &rect,
                                   const BrowserSettings &settings, RefPtr<DictionaryValue> extraInfo,
                                   QWebEngineProfile *requestContext)
{
    WindowInfo info;
    // A refused parent ends the call silently: the host is never asked, so no OnBrowserCreated
    // follows and the caller gets no other sign.
    if (!m_clientHandler || !makeWindowInfo(parent, rect, info))
        return;
    BrowserHost::CreateBrowser(info, m_clientHandler, QString::fromStdWString(url), settings, extraInfo,
                               requestContext);
}

RefPtr<Browser> BrowserControl::GetBrowser(int browserId) const
{
    if (!m_clientHandler)
        return nullptr;
    // A linear search over the open pages. The result is a shared reference, so the Browser object
    // stays valid for the caller even if the page leaves the list meanwhile.
    for (const RefPtr<Browser> &browser : m_clientHandler->GetBrowserList()) {
        if (browser->GetIdentifier() == browserId)
            return browser;
    }
    return nullptr;
}

RefPtr<Browser> BrowserControl::GetAnyBrowser() const
{
    // front() must not be called on an empty list, hence the second test. When the oldest page has
    // closed, the next one moves up to the front and becomes the answer.
    if (!m_clientHandler || m_clientHandler->GetBrowserList().empty())
        return nullptr;
    return m_clientHandler->GetBrowserList().front();
}

WindowHandle BrowserControl::GetWindowHandle(int browserId) const
{
    RefPtr<Browser> browser = GetBrowser(browserId);
    return browser ? browser->GetHost()->GetWindowHandle() : nullptr;
}

void BrowserControl::Show(int browserId, int x, int y, uint64_t width, uint64_t height)
{
    RefPtr<Browser> browser = GetBrowser(browserId);
    if (!browser)
        return;
    RefPtr<BrowserHost> host = browser->GetHost();
    QWidget *view = host->GetWindowHandle();
    if (view) {
        // The geometry is set before show(), so the view first appears at its new place and size.
        // Only width and height are clamped; x and y are passed on as given and may be negative.
        view->setGeometry(x, y, toCoordinate(width), toCoordinate(height));
        view->show();
    }
    // Asked after show(), when the view is already on screen. Without a view the answer is false,
    // so the host gets no focus event either.
    if (mayTakeFocus(view))
        host->SendFocusEvent(true);
}

void BrowserControl::Hide(int browserId)
{
    RefPtr<Browser> browser = GetBrowser(browserId);
    if (!browser)
        return;
    RefPtr<BrowserHost> host = browser->GetHost();
    if (QWidget *view = host->GetWindowHandle())
        view->hide();
    // Sent even when the page has no view widget, so the host is told of the lost focus in both
    // cases.
    host->SendFocusEvent(false);
}

void BrowserControl::SetFocus(int browserId, bool focus)
{
    // Unlike Show, this does not ask mayTakeFocus: an explicit request goes to the host whoever
    // holds the focus now.
    if (RefPtr<Browser> browser = GetBrowser(browserId))
        browser->GetHost()->SetFocus(focus);
}

void BrowserControl::CloseBrowser(int browserId)
{
    // The false asks for an ordinary close, in which the page's unload handlers still run. The end
    // of the close is therefore reported later, through OnBrowserClosed.
    if (RefPtr<Browser> browser = GetBrowser(browserId))
        browser->GetHost()->CloseBrowser(false);
}

// Events of the engine client.

void BrowserControl::OnBrowserCreated(RefPtr<Browser> browser)
{
    // Attached before the delegate is told, so the application never receives a page without its
    // input handler. This holds for popups as well as for ordinary pages.
    PageInputHandler::Attach(browser);
    if (!m_delegate)
        return;
    if (browser->IsPopup())
        m_delegate->OnPopupCreated(browser);
    else
        m_delegate->OnBrowserCreated(browser);
}

void BrowserControl::OnBrowserClosing(RefPtr<Browser> browser)
{
    // Out of the window first: the window may be destroyed before the page has closed.
    if (QWidget *view = browser->GetHost()->GetWindowHandle()) {
        view->hide();
        // A QWidget deletes its children when it is destroyed. Without a parent the view outlives
        // the window, and the delegate, told last, already finds it detached.
        view->setParent(nullptr);
    }
    if (m_delegate)
        m_delegate->OnBrowserClosing(browser);
}

void BrowserControl::OnBrowserClosed(RefPtr<Browser> browser)
{
    if (m_delegate)
        m_delegate->OnBrowserClosed(browser);
}

void BrowserControl::OnLoadStart(RefPtr<Browser> browser, RefPtr<Frame> frame, TransitionType transition_type)
{
    if (m_delegate)
        m_delegate->OnLoadStart(browser, frame, transition_type);
}

void BrowserControl::OnLoadEnd(RefPtr<Browser> browser, RefPtr<Frame> frame, int httpStatusCode)
{
    if (m_delegate)
        m_delegate->OnLoadEnd(browser, frame, httpStatusCode);
}

void BrowserControl::OnSetAddress(RefPtr<Browser> browser, const QString &url)
{
    // The delegate takes addresses and titles as std::wstring, while the client reports them as
    // QString. Other texts, such as the favicon address, stay QString.
    if (m_delegate)
        m_delegate->OnSetAddress(browser, url.toStdWString());
}

void BrowserControl::OnSetTitle(RefPtr<Browser> browser, const QString &title)
{
    if (m_delegate)
        m_delegate->OnSetTitle(browser, title.toStdWString());
}

void BrowserControl::OnSetFavicon(RefPtr<Browser> browser, RefPtr<Image> image, const QString &icon_url)
{
    if (m_delegate)
        m_delegate->OnSetFavicon(browser, image, icon_url);
}

void BrowserControl::OnSetFullscreen(RefPtr<Browser> browser, bool fullscreen)
{
    if (m_delegate)
        m_delegate->OnSetFullscreen(browser, fullscreen);
}

void BrowserControl::OnConsoleMessage(RefPtr<Browser> browser, LogSeverity level, const QString &message,
                                      const QString &source, int line)
{
    if (m_delegate)
        m_delegate->OnConsoleMessage(browser, level, message, source, line);
}

void BrowserControl::OnLoadError(RefPtr<Frame> frame, int errorCode, const QString &errorText,
                                 const QString &failedUrl)
{
    if (m_delegate)
        m_delegate->OnLoadError(frame, errorCode, errorText, failedUrl);
}

void BrowserControl::OnSetLoadingState(RefPtr<Browser> browser, bool isLoading, bool canGoBack, bool canGoForward)
{
    if (m_delegate)
        m_delegate->OnSetLoadingState(browser, isLoading, canGoBack, canGoForward);
}

void BrowserControl::OnSetDraggableRegions(RefPtr<Browser> browser, const std::vector<DraggableRegion> &regions)
{
    if (m_delegate)
        m_delegate->OnSetDraggableRegions(browser, regions);
}

void BrowserControl::OnNewPage(RefPtr<Browser> browser, const std::wstring &url)
{
    if (m_delegate)
        m_delegate->OnNewPage(browser, url);
}

bool BrowserControl::OnNavigateBlocked(RefPtr<Browser> browser, const std::wstring &url, const std::string &postData,
                                       const std::string &contentType)
{
    // Unlike the plain notifications, the result goes back to the client handler; without a
    // delegate it is false.
    return m_delegate ? m_delegate->OnNavigateBlocked(browser, url, postData, contentType) : false;
}

bool BrowserControl::OnNewPageBlocked(RefPtr<Browser> browser, const std::wstring &url)
{
    return m_delegate ? m_delegate->OnNewPageBlocked(browser, url) : false;
}

WindowHandle BrowserControl::OnBeforPopup(RefPtr<Browser> browser, const QString &target_url,
                                          const QString &target_frame_name, WindowOpenDisposition target_disposition,
                                          const PopupFeatures &popup_features)
{
    if (!m_delegate)
        return nullptr;
    WindowHandle parent =
        m_delegate->OnBeforPopup(browser, target_url, target_frame_name, target_disposition, popup_features);
    // The application's answer is checked like any other handle. One that names a deleted widget
    // becomes null, so the client handler receives either null or a widget that was live at this
    // moment.
    return parent && isLiveWidget(parent) ? parent : nullptr;
}

void BrowserControl::OnKeyboardEmitted(RefPtr<Browser> browser, int windows_key_code)
{
    if (m_delegate)
        m_delegate->OnKeyboardEmitted(browser, windows_key_code);
}

bool BrowserControl::OnBeforeResourceLoad(RefPtr<Browser> browser, RefPtr<Frame> frame, HeaderMap &headers,
                                          RefPtr<PostData> postData)
{
    // headers is passed by reference, so changes the delegate makes reach the client handler. The
    // body in OnResourceResponse works the same way.
    return m_delegate ? m_delegate->OnBeforeResourceLoad(browser, frame, headers, postData) : false;
}

bool BrowserControl::OnResourceResponse(RefPtr<Browser> browser, RefPtr<Frame> frame, RefPtr<Request> request,
                                        RefPtr<Response> response, std::vector<uint8_t> &body)
{
    return m_delegate ? m_delegate->OnResourceResponse(browser, frame, request, response, body) : false;
}

int BrowserControl::OnSelectClientCertificate(RefPtr<Browser> browser, bool isProxy, const QString &host, int port,
                                              const X509CertificateList &certificates)
{
    // Without a delegate the answer is -1, which cannot be an index into certificates.
    return m_delegate ? m_delegate->OnSelectClientCertificate(browser, isProxy, host, port, certificates) : -1;
}

bool BrowserControl::OnJSDialog(RefPtr<Browser> browser, const QString &origin_url, JSDialogType dialog_type,
                                const QString &message_text, const QString &default_prompt_text,
                                RefPtr<JSDialogCallback> callback, bool &suppress_message)
{
    if (!m_delegate)
        return false;
    // callback and suppress_message go straight through. When there is no delegate, false is
    // returned with the callback not run and suppress_message unchanged.
    return m_delegate->OnJSDialog(browser, origin_url, dialog_type, message_text, default_prompt_text, callback,
                                  suppress_message);
}

bool BrowserControl::OnFileDialog(RefPtr<Browser> browser, FileDialogMode mode, const QString &title,
                                  const QString &default_file_path, const std::vector<QString> &accept_filters,
                                  int selected_accept_filter, RefPtr<FileDialogCallback> callback)
{
    if (!m_delegate)
        return false;
    return m_delegate->OnFileDialog(browser, mode, title, default_file_path, accept_filters, selected_accept_filter,
                                    callback);
}

void BrowserControl::OnProcessMessageReceived(RefPtr<Browser> browser, RefPtr<Frame> frame, ProcessId source_process,
                                              RefPtr<ProcessMessage> message)
{
    if (m_delegate)
        m_delegate->OnProcessMessageReceived(browser, frame, source_process, message);
}

void BrowserControl::OnBeforeDownload(RefPtr<Browser> browser, RefPtr<DownloadItem> download_item,
                                      const QString &suggested_name, RefPtr<BeforeDownloadCallback> callback)
{
    // The control neither keeps nor runs the callback; what happens to it is up to the delegate.
    if (m_delegate)
        m_delegate->OnBeforeDownload(browser, download_item, suggested_name, callback);
}

void BrowserControl::OnDownloadUpdated(RefPtr<Browser> browser, RefPtr<DownloadItem> download_item,
                                       RefPtr<DownloadItemCallback> callback)
{
    if (m_delegate)
        m_delegate->OnDownloadUpdated(browser, download_item, callback);
}

}  // namespace vennic
