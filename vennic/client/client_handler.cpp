/*
 * Takes the engine's page events, settles some of them here and hands the rest to the delegate.
 * Most page callbacks lead to a Notify* method, which moves to the main thread if needed and then
 * calls the delegate if one is still attached. A navigation passes OnBeforeBrowse first; a blocked
 * address noted there is picked up by OnBeforeResourceLoad, where the request's body can be read.
 * Downloads come in through profile signals instead, connected with m_context as receiver. The
 * browser list keeps pages referenced, and the message router is made with a page's arrival and
 * dropped when a close leaves the list empty.
 */
#include "vennic/client/client_handler.h"

#include "vennic/app/browser_manager.h"
#include "vennic/app/kov_util.h"
#include "vennic/archive/archive_read_failures.h"
#include "vennic/archive/archive_url.h"
#include "vennic/archive/request_dump_resource_provider.h"
#include "vennic/archive/setup_resource_manager.h"
#include "vennic/client/browser_private.h"
#include "vennic/client/crypto_replace_response_filter.h"
#include "vennic/client/load_error_table.h"
#include "vennic/client/message_router.h"
#include "vennic/client/new_tab_page.h"
#include "vennic/client/page_adapter.h"
#include "vennic/messaging/page_request_hooks.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QWebEngineDownloadItem>
#include <QThread>
#include <QWebEngineProfile>

#include <cassert>

namespace vennic {
namespace {

// How the new tab page's address begins (its HTML starts "<!do"): the delegate is not told
// of it, so the page keeps showing about:blank.
const char kHiddenDataAddress[] = "data:text/html;base64,PCFkb2";
// 20 * 1024 * 1024. OnQuotaRequest still grants a size equal to this and refuses one above it.
const int64_t kQuotaLimit = 20971520;

// Compared as prefixes, case-sensitively and with the colon, so "http:" does not cover "https:"
// and both are listed. A navigation to any other scheme is never shown to the block filter.
const wchar_t *const kBlockFilterSchemes[] = {L"http:", L"https:", L"file:", L"data:",
                                              L"chrome:", L"chrome-devtools:", L"chrome-extension:"};

// The methods for which RunRequestHeaderHook asks the delegate. The comparison is exact, so PATCH
// or a lower-case "post" does not count.
bool isBodyMethod(const QString &method)
{
    return method == QLatin1String("POST") || method == QLatin1String("PUT") || method == QLatin1String("DELETE");
}

}  // namespace

ClientHandler::ClientHandler(Delegate *delegate, QWebEngineProfile *profile)
    : m_delegate(delegate), m_profile(profile ? profile : BrowserManager::Get()->GetRequestContext())
{
    // Every profile, also those made later for single pages, serves the archive schemes
    // and reports its downloads here.
    m_context.reset(new QObject);
    // m_context has to exist by now: watchDownloads uses it as the receiver of its connections.
    SetupResourceManager(m_profile);
    watchDownloads(m_profile);
    // Should m_profile be visited again here, watchDownloads ignores the repeat.
    BrowserManager::Get()->ForEachProfile([this](QWebEngineProfile *profile) {
        SetupResourceManager(profile);
        watchDownloads(profile);
    });
}

// Connects each profile once. A second connection would announce every download of that profile
// twice, so m_watched remembers the profiles already done; null is ignored.
void ClientHandler::watchDownloads(QWebEngineProfile *profile)
{
    if (!profile || std::find(m_watched.begin(), m_watched.end(), profile) != m_watched.end())
        return;
    m_watched.push_back(profile);
    // With m_context as the context object the connection ends when it is destroyed, so the
    // captured this is not used after the destructor has reset it.
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, m_context.get(),
                     [this](QWebEngineDownloadItem *item) { onDownloadRequested(item); });
}

namespace {

// Copies the item's values at this moment, so what the delegate receives does not change as the
// download moves on. The speed is passed in because it needs two readings, which only the caller
// has.
DownloadItem::State snapshot(QWebEngineDownloadItem *item, int64_t speed)
{
    DownloadItem::State state;
    state.valid = true;
    state.id = item->id();
    state.url = ToNetworkUrl(item->url()).toString();
    state.originalUrl = state.url;
    state.suggestedFileName = item->suggestedFileName();
    state.mimeType = item->mimeType();
    state.fullPath = QDir(item->downloadDirectory()).filePath(item->downloadFileName());
    // Qt gives a negative total while the size is unknown. The delegate then sees 0 bytes in total
    // and, from the percentage below, -1.
    state.totalBytes = item->totalBytes() < 0 ? 0 : item->totalBytes();
    state.receivedBytes = item->receivedBytes();
    // Integer division rounds down: 1 of 3 bytes gives 33, 512 of 2048 gives 25. An unknown or
    // zero total gives -1, which also avoids dividing by zero.
    state.percentComplete = item->totalBytes() > 0 ? int(item->receivedBytes() * 100 / item->totalBytes()) : -1;
    state.complete = item->state() == QWebEngineDownloadItem::DownloadCompleted;
    state.canceled = item->state() == QWebEngineDownloadItem::DownloadCancelled;
    state.inProgress = item->state() == QWebEngineDownloadItem::DownloadInProgress;
    state.currentSpeed = speed;
    return state;
}

}  // namespace

// Works in two phases: the delegate is asked first, and only a download it accepted during that
// call is connected to progress reports. Several clients can watch the same profile, so each one
// must first check that the item's page belongs to it.
void ClientHandler::onDownloadRequested(QWebEngineDownloadItem *item)
{
    auto *adapter = qobject_cast<PageAdapter *>(item->page());
    RefPtr<Browser> browser = adapter ? adapter->GetBrowser() : nullptr;
    if (!browser || browser->d->client.get() != this || !m_delegate)
        return;  // another client's page, or nobody to ask: the download is not started
    // The delegate may keep the callbacks longer than Qt keeps the item; the guarded pointer turns
    // null then, and a late answer does nothing.
    QPointer<QWebEngineDownloadItem> guarded(item);
    auto callback = std::make_shared<BeforeDownloadCallback>([guarded](bool accepted, const QString &path, bool) {
        if (!guarded)
            return;
        if (!accepted) {
            guarded->cancel();
            return;
        }
        // An empty path keeps the directory and file name Qt has chosen. Both must be set before
        // accept(), since Qt does not let them change once the download has started.
        if (!path.isEmpty()) {
            // For example "/tmp/a/report.pdf" is split into the directory "/tmp/a" and the name
            // "report.pdf".
            const QFileInfo target(path);
            guarded->setDownloadDirectory(target.absolutePath());
            guarded->setDownloadFileName(target.fileName());
        }
        guarded->accept();
    });
    m_delegate->OnBeforeDownload(browser, DownloadItem::Create(snapshot(item, 0)), item->suggestedFileName(), callback);
    // Qt drops a download that is not accepted while it is being announced.
    callback.reset();
    // accept() moves the item to DownloadInProgress. Any other state means the delegate refused or
    // has not answered, so there is nothing to report on.
    if (item->state() != QWebEngineDownloadItem::DownloadInProgress)
        return;

    // One control object serves the whole download: each report passes the same one, and the
    // delegate can use it to cancel, pause or resume at any time while the item lives.
    auto control = std::make_shared<DownloadItemCallback>([guarded](DownloadItemCallback::Action action) {
        if (!guarded)
            return;
        switch (action) {
        case DownloadItemCallback::Action::Cancel: guarded->cancel(); break;
        case DownloadItemCallback::Action::Pause: guarded->pause(); break;
        case DownloadItemCallback::Action::Resume: guarded->resume(); break;
        }
    });
    // The clock and the byte count are shared pointers because the report lambda is copied into
    // three connections. With values of their own, the copies would each measure from a different
    // last report and give wrong speeds.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto lastBytes = std::make_shared<qint64>(0);
    // Held weakly, so a running download does not keep a closed page's browser alive.
    std::weak_ptr<Browser> weakBrowser = browser;
    // Goes silent once the item, the page or the delegate is gone; the download itself is not
    // stopped by that.
    auto report = [this, guarded, weakBrowser, control, clock, lastBytes]() {
        auto page = weakBrowser.lock();
        if (!guarded || !page || !m_delegate)
            return;
        // Milliseconds since the previous report, raised to at least 1 because two signals can
        // come within the same millisecond and the next line divides by it.
        const qint64 elapsed = std::max<qint64>(1, clock->restart());
        // Bytes per second since the last report: 50000 new bytes in 250 ms give 50000 * 1000 /
        // 250 = 200000. A report without new bytes, such as one for a pause, gives 0.
        const int64_t speed = (guarded->receivedBytes() - *lastBytes) * 1000 / elapsed;
        *lastBytes = guarded->receivedBytes();
        m_delegate->OnDownloadUpdated(page, DownloadItem::Create(snapshot(guarded, speed)), control);
    };
    // Progress alone would miss the end of a download and its pauses, so state and pause changes
    // run the same report.
    QObject::connect(item, &QWebEngineDownloadItem::downloadProgress, m_context.get(), report);
    QObject::connect(item, &QWebEngineDownloadItem::stateChanged, m_context.get(), report);
    QObject::connect(item, &QWebEngineDownloadItem::isPausedChanged, m_context.get(), report);
}

ClientHandler::~ClientHandler()
{
    // Goes first: it cuts the download connections, whose lambdas use this object, before the
    // other members are taken down.
    m_context.reset();
    m_pendingBlockedUrl.clear();
    m_lastCertificate.reset();
    m_messageRouter.reset();
    // Releases the pages one at a time, newest first.
    while (!m_browserList.empty())
        m_browserList.pop_back();
}

// The UI thread is the one the application object lives in; without an application object the
// answer is false.
bool ClientHandler::onUiThread() const
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Queues the task for the main event loop and returns at once, so the caller must not expect the
// delegate to have been told yet. Tasks posted from one thread run in the order they were posted.
template <class F>
void ClientHandler::postToUi(F &&task)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::forward<F>(task), Qt::QueuedConnection);
}

// After this the handler still takes events, but the delegate is no longer called. It must be
// called once only, while a delegate is attached.
void ClientHandler::DetachDelegate()
{
    if (!onUiThread()) {
        // The task holds a shared reference, so the handler lives until it has run. This is why
        // the object must be owned by a shared pointer; the Notify* methods below depend on it
        // too.
        postToUi([self = shared_from_this()]() { self->DetachDelegate(); });
        return;
    }
    assert(m_delegate && "DetachDelegate called twice");
    // Waits for a request hook that is running on another thread, so the delegate is not taken
    // away in the middle of its call. The browsers are released before the pointer is cleared.
    std::lock_guard<std::recursive_mutex> lock(m_delegateLock);
    while (!m_browserList.empty())
        m_browserList.pop_back();
    m_delegate = nullptr;
}

// Null after DetachDelegate. The pointer is read without the lock.
ClientHandler::Delegate *ClientHandler::GetDelegate() const
{
    return m_delegate;
}

QWebEngineProfile *ClientHandler::GetProfile() const
{
    return m_profile;
}

// This is the live list, not a copy: a page opening or closing changes it and makes iterators into
// it invalid.
const std::vector<RefPtr<Browser>> &ClientHandler::GetBrowserList() const
{
    return m_browserList;
}

bool ClientHandler::HasMessageRouter() const
{
    return m_messageRouter != nullptr;
}

// ---- Notifications -------------------------------------------------------------------------

void ClientHandler::NotifyProcessMessageReceived(RefPtr<Browser> browser, RefPtr<Frame> frame,
                                                 ProcessId source_process, RefPtr<ProcessMessage> message)
{
    // All Notify* methods share this form: off the UI thread they queue a call to themselves with
    // copies of the arguments, and the second entry passes this check. The copied references keep
    // browser, frame and message alive in between.
    if (!onUiThread()) {
        postToUi([self = shared_from_this(), browser, frame, source_process, message]() {
            self->NotifyProcessMessageReceived(browser, frame, source_process, message);
        });
        return;
    }
    // Tested only after the change of thread, because the delegate can be detached while the task
    // waits in the queue.
    if (m_delegate)
        m_delegate->OnProcessMessageReceived(browser, frame, source_process, message);
}

// Reports a new page as either blocked or allowed, as the application's filter decides; without a
// filter nothing is blocked. The delegate's answer to OnNewPageBlocked is not used here, unlike in
// CreatePopupWindow, where it can stop the popup.
void ClientHandler::NotifyNewTab(RefPtr<Browser> browser, const QString &url)
{
    if (!onUiThread()) {
        postToUi([self = shared_from_this(), browser, url]() { self->NotifyNewTab(browser, url); });
        return;
    }
    const std::wstring wide = url.toStdWString();
    const auto filter = KovUtil::GetNewUrlBlockFilter();
    const bool blocked = filter && filter(wide);
    if (!m_delegate)
        return;
    if (blocked)
        m_delegate->OnNewPageBlocked(browser, wide);
    else
        m_delegate->OnNewPage(browser, wide);
}

// Also puts the new tab page in place of a blank one. For "about:blank" the delegate is given that
// address first, then the main frame loads the page as a data URI. That load's own address change
// comes back here, is held back by the prefix test and does not equal "about:blank", so it starts
// no further load.
void ClientHandler::NotifyAddress(RefPtr<Browser> browser, const QString &url)
{
    if (!onUiThread()) {
        postToUi([self = shared_from_this(), browser, url]() { self->NotifyAddress(browser, url); });
        return;
    }
    if (m_delegate && !url.startsWith(QLatin1String(kHiddenDataAddress)))
        m_delegate->OnSetAddress(browser, url);
    if (url == QLatin1String("about:blank") && browser)
        browser->GetMainFrame()->LoadURL(QString::fromLatin1(MakeDataUri(NewTabPageHtml(), "text/html")));
}

void ClientHandler::NotifyTitle(RefPtr<Browser> browser, const QString &title)
{
    if (!onUiThread()) {
        postToUi([self = shared_from_this(), browser, title]() { self->NotifyTitle(browser, title); });
        return;
    }
    if (m_delegate)
        m_delegate->OnSetTitle(browser, title);
}

void ClientHandler::NotifyFullscreen(RefPtr<Browser> browser, bool fullscreen)
{
    if (!onUiThread()) {
        postToUi([self = shared_from_this(), browser, fullscreen]() { self->NotifyFullscreen(browser, fullscreen); });
        return;
    }
    if (m_delegate)
        m_delegate->OnSetFullscreen(browser, fullscreen);
}

void ClientHandler::NotifyConsoleMessage(RefPtr<Browser> browser, LogSeverity level, const QString &message,
                                         const QString &source, int line)
{
    if (!onUiThread()) {
        postToUi([self = shared_from_this(), browser, level, message, source, line]() {
            self->NotifyConsoleMessage(browser, level, message, source, line);
        });
        return;
    }
    if (m_delegate)
        m_delegate->OnConsoleMessage(browser, level, message, source, line);
}

// Size changes end here, as the delegate has no call for them.
void ClientHandler::NotifyAutoResize(RefPtr<Browser>, const QSize &)
{
}

void ClientHandler::NotifyDraggableRegions(RefPtr<Browser> browser, const std::vector<DraggableRegion> &regions)
{
    if (!onUiThread()) {
        postToUi([self = shared_from_this(), browser, regions]() { self->NotifyDraggableRegions(browser, regions); });
        return;
    }
    if (m_delegate)
        m_delegate->OnSetDraggableRegions(browser, regions);
}

void ClientHandler::NotifyBrowserCreated(RefPtr<Browser> browser)
{
    if (!onUiThread()) {
        postToUi([self = shared_from_this(), browser]() { self->NotifyBrowserCreated(browser); });
        return;
    }
    if (m_delegate)
        m_delegate->OnBrowserCreated(browser);
}

void ClientHandler::NotifyBrowserClosing(RefPtr<Browser> browser)
{
    if (!onUiThread()) {
        postToUi([self = shared_from_this(), browser]() { self->NotifyBrowserClosing(browser); });
        return;
    }
    if (m_delegate)
        m_delegate->OnBrowserClosing(browser);
}

void ClientHandler::NotifyBrowserClosed(RefPtr<Browser> browser)
{
    if (!onUiThread()) {
        postToUi([self = shared_from_this(), browser]() { self->NotifyBrowserClosed(browser); });
        return;
    }
    if (m_delegate)
        m_delegate->OnBrowserClosed(browser);
}

void ClientHandler::NotifyLoadingState(RefPtr<Browser> browser, bool isLoading, bool canGoBack, bool canGoForward)
{
    if (!onUiThread()) {
        postToUi([self = shared_from_this(), browser, isLoading, canGoBack, canGoForward]() {
            self->NotifyLoadingState(browser, isLoading, canGoBack, canGoForward);
        });
        return;
    }
    if (m_delegate)
        m_delegate->OnSetLoadingState(browser, isLoading, canGoBack, canGoForward);
}

void ClientHandler::NotifyLoadError(RefPtr<Frame> frame, int errorCode, const QString &errorText,
                                    const QString &failedUrl)
{
    if (!onUiThread()) {
        postToUi([self = shared_from_this(), frame, errorCode, errorText, failedUrl]() {
            self->NotifyLoadError(frame, errorCode, errorText, failedUrl);
        });
        return;
    }
    if (m_delegate)
        m_delegate->OnLoadError(frame, errorCode, errorText, failedUrl);
}

// Works like the Notify* methods in spite of its name, and may be called on any thread.
void ClientHandler::OnSetFavicon(RefPtr<Browser> browser, RefPtr<Image> image, const QString &icon_url)
{
    if (!onUiThread()) {
        postToUi([self = shared_from_this(), browser, image, icon_url]() {
            self->OnSetFavicon(browser, image, icon_url);
        });
        return;
    }
    if (m_delegate)
        m_delegate->OnSetFavicon(browser, image, icon_url);
}

// ---- Process messages ----------------------------------------------------------------------

bool ClientHandler::OnProcessMessageReceived(RefPtr<Browser> browser, RefPtr<Frame> frame,
                                             ProcessId source_process, RefPtr<ProcessMessage> message)
{
    // The router is asked first, so a message it takes is not reported to the delegate as well.
    if (m_messageRouter && m_messageRouter->OnProcessMessageReceived(browser, frame, source_process, message))
        return true;
    NotifyProcessMessageReceived(browser, frame, source_process, message);
    return false;
}

// ---- Life span, display, load --------------------------------------------------------------

void ClientHandler::OnAfterCreated(RefPtr<Browser> browser)
{
    if (!m_messageRouter)
        m_messageRouter.reset(new MessageRouter);
    // Listed before the delegate is told, so the delegate already finds the page in
    // GetBrowserList.
    m_browserList.push_back(browser);
    NotifyBrowserCreated(browser);
}

// The delegate hears of the closing but cannot prevent it: its call returns nothing and the answer
// here is fixed.
bool ClientHandler::DoClose(RefPtr<Browser> browser)
{
    NotifyBrowserClosing(browser);
    return false;
}

// The order matters: the router drops what it holds for the page while it still exists, the
// delegate is told while the page is still listed, and only then does the page leave the list.
void ClientHandler::OnBeforeClose(RefPtr<Browser> browser)
{
    if (m_messageRouter)
        m_messageRouter->OnBeforeClose(browser);
    NotifyBrowserClosed(browser);
    // Matched with IsSame rather than by pointer, so the caller's reference need not be the stored
    // one. The loop must end after erase, which makes the iterator invalid.
    for (auto it = m_browserList.begin(); it != m_browserList.end(); ++it) {
        if ((*it)->IsSame(browser)) {
            m_browserList.erase(it);
            break;
        }
    }
    // DetachDelegate may have emptied the list already; then the next close finds nothing to erase
    // and drops the router. The other methods therefore test the router before using it.
    if (m_browserList.empty())
        releaseRouter();
}

void ClientHandler::releaseRouter()
{
    m_messageRouter.reset();
}

void ClientHandler::OnAddressChange(RefPtr<Browser> browser, RefPtr<Frame> frame, const QString &url)
{
    // Only the main frame's address is the page's address; moves inside subframes are not
    // reported.
    if (frame && frame->IsMain())
        NotifyAddress(browser, url);
}

void ClientHandler::OnTitleChange(RefPtr<Browser> browser, const QString &title)
{
    NotifyTitle(browser, title);
}

void ClientHandler::OnFaviconURLChange(RefPtr<Browser>, const std::vector<QString> &)
{
    // The page adapter hands the first icon, as the engine fetched it, to OnSetFavicon.
}

void ClientHandler::OnFullscreenModeChange(RefPtr<Browser> browser, bool fullscreen)
{
    NotifyFullscreen(browser, fullscreen);
}

bool ClientHandler::OnConsoleMessage(RefPtr<Browser> browser, LogSeverity level, const QString &message,
                                     const QString &source, int line)
{
    NotifyConsoleMessage(browser, level, message, source, line);
    return false;
}

void ClientHandler::OnLoadingStateChange(RefPtr<Browser> browser, bool isLoading, bool canGoBack,
                                         bool canGoForward)
{
    NotifyLoadingState(browser, isLoading, canGoBack, canGoForward);
}

// Calls the delegate directly, without the change of thread the Notify* methods make, so it must
// run on the UI thread. OnLoadEnd does the same.
void ClientHandler::OnLoadStart(RefPtr<Browser> browser, RefPtr<Frame> frame, TransitionType transition_type)
{
    if (m_delegate)
        m_delegate->OnLoadStart(browser, frame, transition_type);
}

void ClientHandler::OnLoadEnd(RefPtr<Browser> browser, RefPtr<Frame> frame, int httpStatusCode)
{
    // The scripts are handed to each frame that finishes, before the delegate hears of it and
    // whatever the status. The print setting is read anew each time, so a change takes effect with
    // the next load.
    if (frame) {
        if (!KovUtil::GetCanPrint())
            frame->ExecuteJavaScript(QString::fromLatin1(kNoPrintScript), frame->GetURL(), 0);
        frame->ExecuteJavaScript(QString::fromLatin1(kModalDialogScript), frame->GetURL(), 0);
    }
    if (m_delegate)
        m_delegate->OnLoadEnd(browser, frame, httpStatusCode);
}

// The engine's own error text is ignored; the delegate gets the one LoadErrorMessage has for the
// code.
void ClientHandler::OnLoadError(RefPtr<Browser> browser, RefPtr<Frame> frame, int errorCode, const QString &,
                                const QString &failedUrl)
{
    // An aborted load is the normal result of stopping it or of navigating elsewhere, so it is not
    // reported as an error.
    if (errorCode == ERR_ABORTED)
        return;
    // The page is reloaded after a network change, but the error still goes to the delegate below.
    if (errorCode == ERR_NETWORK_CHANGED && browser)
        browser->Reload();
    NotifyLoadError(frame, errorCode, LoadErrorMessage(errorCode), failedUrl);
}

bool ClientHandler::OnSetFocus(RefPtr<Browser>)
{
    return true;
}

void ClientHandler::OnGotFocus(RefPtr<Browser> browser)
{
    if (browser)
        browser->GetHost()->SetFocus(true);
}

// The setting is read at each drag, so a change applies at once.
bool ClientHandler::OnDragEnter(RefPtr<Browser>)
{
    return !KovUtil::GetCanDrag();
}

// Downloads announced by a profile do not pass through here: onDownloadRequested calls the
// delegate itself. The same holds for OnDownloadUpdated.
void ClientHandler::OnBeforeDownload(RefPtr<Browser> browser, RefPtr<DownloadItem> download_item,
                                     const QString &suggested_name, RefPtr<BeforeDownloadCallback> callback)
{
    if (m_delegate)
        m_delegate->OnBeforeDownload(browser, download_item, suggested_name, callback);
}

void ClientHandler::OnDownloadUpdated(RefPtr<Browser> browser, RefPtr<DownloadItem> download_item,
                                      RefPtr<DownloadItemCallback> callback)
{
    if (m_delegate)
        m_delegate->OnDownloadUpdated(browser, download_item, callback);
}

// ---- Popups and dialogs --------------------------------------------------------------------

bool ClientHandler::CreatePopupWindow(RefPtr<Browser> browser, const QString &target_url,
                                      const QString &target_frame_name, WindowOpenDisposition target_disposition,
                                      const PopupFeatures &popup_features, WindowInfo &window_info)
{
    const std::wstring wide = target_url.toStdWString();
    const auto filter = KovUtil::GetNewUrlBlockFilter();
    // A blocked address stops the popup only if the delegate takes it over. If OnNewPageBlocked
    // answers false, the popup goes on to OnBeforPopup like an allowed one.
    const bool blocked = filter && filter(wide);
    if (blocked && m_delegate && m_delegate->OnNewPageBlocked(browser, wide))
        return false;
    if (!m_delegate)
        return false;
    WindowHandle parent =
        m_delegate->OnBeforPopup(browser, target_url, target_frame_name, target_disposition, popup_features);
    if (!parent)
        return false;
    // Filled in only when the popup goes ahead; on every earlier return the caller's values stay
    // as they were. The size the page asked for reaches the delegate in popup_features and is not
    // used here.
    window_info.parent_view = parent;
    window_info.bounds = QRect(0, 0, 0, 0);
    window_info.hidden = false;
    return true;
}

bool ClientHandler::OnJSDialog(RefPtr<Browser> browser, const QString &origin_url, JSDialogType dialog_type,
                               const QString &message_text, const QString &default_prompt_text,
                               RefPtr<JSDialogCallback> callback, bool &suppress_message)
{
    // Without a delegate suppress_message keeps the value the caller gave it.
    if (!m_delegate)
        return false;
    return m_delegate->OnJSDialog(browser, origin_url, dialog_type, message_text, default_prompt_text, callback,
                                  suppress_message);
}

bool ClientHandler::OnFileDialog(RefPtr<Browser> browser, FileDialogMode mode, const QString &title,
                                 const QString &default_file_path, const std::vector<QString> &accept_filters,
                                 int selected_accept_filter, RefPtr<FileDialogCallback> callback)
{
    if (!m_delegate)
        return false;
    return m_delegate->OnFileDialog(browser, mode, title, default_file_path, accept_filters,
                                    selected_accept_filter, callback);
}

// ---- Request policy ------------------------------------------------------------------------

bool ClientHandler::OnBeforeBrowse(RefPtr<Browser> browser, RefPtr<Frame> frame, RefPtr<Request> request, bool,
                                   bool)
{
    // The router is told of each navigation, including those the filter then blocks or never sees.
    if (m_messageRouter)
        m_messageRouter->OnBeforeBrowse(browser, frame);
    const std::wstring url = request->GetURL().toStdWString();
    bool filtered = false;
    for (const wchar_t *scheme : kBlockFilterSchemes)
        filtered = filtered || url.compare(0, std::wcslen(scheme), scheme) == 0;
    if (!filtered)
        return false;
    const auto filter = KovUtil::GetBeforeNavUrlBlockFilter();
    if (!filter || !filter(url))
        return false;
    // A GET has no body to show, so the delegate decides at once, with empty post data and content
    // type.
    if (request->GetMethod() == QLatin1String("GET")) {
        std::lock_guard<std::recursive_mutex> lock(m_delegateLock);
        return m_delegate && m_delegate->OnNavigateBlocked(browser, url, std::string(), std::string());
    }
    // For other methods the body is not at hand here. The address is noted and the navigation
    // continues, so that OnBeforeResourceLoad can ask the delegate with the body of the POST.
    // There is one slot: a later blocked navigation overwrites it.
    std::lock_guard<std::mutex> lock(m_pendingLock);
    m_pendingBlockedUrl = url;
    return false;
}

bool ClientHandler::OnOpenURLFromTab(RefPtr<Browser>, RefPtr<Frame>, const QString &, WindowOpenDisposition target_disposition,
                                     bool)
{
    return target_disposition == WOD_NEW_FOREGROUND_TAB || target_disposition == WOD_NEW_BACKGROUND_TAB;
}

ReturnValue ClientHandler::OnBeforeResourceLoad(RefPtr<Browser> browser, RefPtr<Frame> frame,
                                                RefPtr<Request> request)
{
    // Held to the end, so DetachDelegate cannot clear the pointer between a test and its use. The
    // mutex is recursive because RunRequestHeaderHook locks it again on the same thread.
    std::lock_guard<std::recursive_mutex> delegateLock(m_delegateLock);
    const QString method = request->GetMethod();

    // 1. Request-header hook; the page's script has asked it already for its own requests
    // (with the headers and body the engine does not show here).
    switch (PageRequestHooks::TakeAsked(browser, request)) {
    // When the hook has taken a request, here or just below, it leaves at once: the blocked-POST
    // check, the replace list and the archive step are all skipped.
    case PageRequestHooks::Asked::Taken:
        return RV_CONTINUE;
    // Already asked and refused: the delegate is not asked a second time, but the steps below
    // still apply.
    case PageRequestHooks::Asked::Declined:
        break;
    case PageRequestHooks::Asked::No:
        if (RunRequestHeaderHook(browser, frame, request))
            return RV_CONTINUE;
        break;
    }

    // 2. The request of a blocked non-GET navigation.
    const std::wstring url = request->GetURL().toStdWString();
    // Carries the result out of the locked block, so m_pendingLock is not held while the delegate
    // is called.
    bool blockedPost = false;
    {
        std::lock_guard<std::mutex> lock(m_pendingLock);
        // The whole address must match and the method must be POST. Clearing the note uses it up,
        // so a later request to the same address is not caught by it.
        if (!m_pendingBlockedUrl.empty() && url == m_pendingBlockedUrl && method == QLatin1String("POST")) {
            m_pendingBlockedUrl.clear();
            blockedPost = true;
        }
    }
    if (blockedPost) {
        std::string body;
        if (auto postData = request->GetPostData()) {
            PostData::ElementVector elements;
            postData->GetElements(elements);
            for (const auto &element : elements) {
                // Only elements held as bytes add to the text; file elements, for example, are
                // passed over.
                if (element->GetType() != PDE_TYPE_BYTES)
                    continue;
                // The buffer starts zeroed and at most 1023 of its 1024 bytes are filled, so a
                // terminating zero is always left for the append below.
                char buffer[1024] = {};
                element->GetBytes(1023, buffer);
                body += buffer;
            }
        }
        const std::string contentType = request->GetHeaderByName(QStringLiteral("Content-Type")).toStdString();
        // If the delegate does not cancel, the request goes on through the replace list and the
        // archive step.
        if (m_delegate && m_delegate->OnNavigateBlocked(browser, url, body, contentType))
            return RV_CANCEL;
    }

    // 3. URL replace list: the first matching prefix wins.
    const int replaceCount = KovUtil::GetReplaceCount();
    for (int i = 0; i < replaceCount; ++i) {
        const auto &pair = KovUtil::GetReplaceAt(i);
        if (url.compare(0, pair.first.size(), pair.first) == 0) {
            request->SetURL(QString::fromStdWString(pair.second + url.substr(pair.first.size())));
            break;
        }
    }

    // 4. Archive hosts: answered under their own address by the page's archive interception;
    // what it does not pause (not started, or its patterns not yet following a changed
    // archive) and an archive holds goes to the archive scheme handler.
    const QUrl target(request->GetURL());
    // The target was read from the request after the replacement, so a replaced address is the one
    // looked up in the archives. A request without a browser or page has no interception to rely
    // on and is treated as served by scheme.
    const bool byScheme = !browser || !browser->d->page || browser->d->page->ServesArchiveByScheme(target);
    if (byScheme && !ArchiveReadFailures::Contains(target)
        && RequestDumpResourceProvider::ForApplication().WouldServe(target))
        request->SetURL(ToArchiveUrl(target).toString());
    return RV_CONTINUE;
}

bool ClientHandler::RunRequestHeaderHook(RefPtr<Browser> browser, RefPtr<Frame> frame, RefPtr<Request> request)
{
    std::lock_guard<std::recursive_mutex> delegateLock(m_delegateLock);
    // The delegate is asked only when the crypto setting is on and the method is one that normally
    // carries a body; otherwise the request is left alone.
    if (!KovUtil::GetEnableCrypto() || !isBodyMethod(request->GetMethod()) || !m_delegate)
        return false;
    // The delegate edits a copy of the headers. It is written back only when the answer is true,
    // so changes made before answering false are lost.
    HeaderMap headers;
    request->GetHeaderMap(headers);
    if (!m_delegate->OnBeforeResourceLoad(browser, frame, headers, request->GetPostData()))
        return false;
    request->SetHeaderMap(headers);
    return true;
}

bool ClientHandler::FilterResponseBody(RefPtr<Browser> browser, RefPtr<Frame> frame, RefPtr<Request> request,
                                       RefPtr<Response> response, std::vector<uint8_t> &body)
{
    std::lock_guard<std::recursive_mutex> delegateLock(m_delegateLock);
    RefPtr<CryptoReplaceResponseFilter> filter = GetResourceResponseFilter(browser, frame, request, response);
    // The filter must be set up successfully before it sees data. If there is none or its set-up
    // fails, body is unchanged and the answer is false.
    if (!filter || !filter->InitFilter())
        return false;
    body = filter->FilterWhole(body);
    return true;
}

// No credentials are ever supplied from here, and the delegate is not asked.
bool ClientHandler::GetAuthCredentials(RefPtr<Browser>, const QString &, bool, const QString &, int,
                                       const QString &, const QString &)
{
    return false;
}

bool ClientHandler::OnQuotaRequest(RefPtr<Browser>, const QString &, int64_t new_size,
                                   RefPtr<RequestCallback> callback)
{
    // The limit itself is included: 20971520 is granted, 20971521 refused. The delegate is not
    // involved.
    if (callback)
        callback->Continue(new_size <= kQuotaLimit);
    return true;
}

bool ClientHandler::OnCertificateError(RefPtr<Browser>, int, const QString &)
{
    return false;
}

// Every path calls Select exactly once, with a certificate or null, and returns true, so the
// request for a certificate is always answered before this returns.
bool ClientHandler::OnSelectClientCertificate(RefPtr<Browser> browser, bool isProxy, const QString &host, int port,
                                              const X509CertificateList &certificates,
                                              RefPtr<SelectClientCertificateCallback> callback)
{
    // A remembered choice is reused silently only for the host it was made for.
    if (m_lastCertificate && m_lastCertificateIndex >= 0 && host == m_lastCertificateHost) {
        // The remembered certificate must still be among those offered, compared by subject name;
        // if it is not, the delegate is asked again.
        const QString lastName = m_lastCertificate->GetSubjectDisplayName();
        for (const auto &offered : certificates) {
            if (offered && offered->GetSubjectDisplayName() == lastName) {
                callback->Select(m_lastCertificate);
                return true;
            }
        }
    }
    // Turns reuse off until the delegate has chosen again: the certificate and host of an earlier
    // choice may stay stored, but the index test above keeps them from being used.
    m_lastCertificateIndex = -1;
    if (!m_delegate) {
        callback->Select(nullptr);
        return true;
    }
    m_lastCertificateIndex = m_delegate->OnSelectClientCertificate(browser, isProxy, host, port, certificates);
    // The delegate's index is checked against the list: with two certificates 0 and 1 are usable,
    // while -1 or 2 leads to Select(nullptr) below.
    if (m_lastCertificateIndex >= 0 && size_t(m_lastCertificateIndex) < certificates.size()) {
        m_lastCertificate = certificates[size_t(m_lastCertificateIndex)];
        m_lastCertificateHost = host;
        callback->Select(m_lastCertificate);
        return true;
    }
    callback->Select(nullptr);
    return true;
}

void ClientHandler::OnRenderProcessTerminated(RefPtr<Browser> browser, TerminationStatus)
{
    if (m_messageRouter)
        m_messageRouter->OnRenderProcessTerminated(browser);
}

void ClientHandler::OnDocumentAvailableInMainFrame(RefPtr<Browser>)
{
}

// Makes a new filter for each response, so nothing carries over between them. The filter is given
// the delegate's plain pointer, which is why FilterResponseBody holds m_delegateLock while it
// runs.
RefPtr<CryptoReplaceResponseFilter> ClientHandler::GetResourceResponseFilter(RefPtr<Browser> browser,
                                                                             RefPtr<Frame> frame,
                                                                             RefPtr<Request> request,
                                                                             RefPtr<Response> response)
{
    if (!m_delegate || !CryptoReplaceResponseFilter::Applies(KovUtil::GetEnableCrypto(), request))
        return nullptr;
    return std::make_shared<CryptoReplaceResponseFilter>(m_delegate, browser, frame, request, response);
}

bool ClientHandler::OnResourceResponse(RefPtr<Browser>, RefPtr<Frame>, RefPtr<Request>, RefPtr<Response>)
{
    return false;
}

void ClientHandler::OnProtocolExecution(RefPtr<Browser> browser, RefPtr<Frame>, RefPtr<Request>, bool user_gesture,
                                        bool &allow_os_execution)
{
    // A page may hand a URL to another program only on the user's action.
    allow_os_execution = user_gesture;
    // The URL goes to another program, so the page's own load of it is stopped. Without a user
    // gesture nothing is opened and the load is not touched.
    if (user_gesture && browser)
        browser->StopLoad();
}

}  // namespace vennic
