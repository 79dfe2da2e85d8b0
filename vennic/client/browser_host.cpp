/*
 * Makes Qt pages with their browsers and carries out what is later asked of a page, such as
 * closing, zooming or searching. A new page goes through adopt, which ties page, view and browser
 * state together before the client hears of it, and its first load starts only afterwards. Later
 * requests lock the weak browser reference and check the page or view they need, so one that comes
 * after the page has gone touches no engine object.
 */
#include "vennic/client/browser_host.h"

#include "vennic/relay/archive_interception.h"
#include "vennic/client/browser_private.h"
#include "vennic/client/client_handler.h"
#include "vennic/client/page_adapter.h"

#include <QTimer>
#include <QWebEngineProfile>

#include <atomic>
#include <cmath>

namespace vennic {
namespace {

// Popups draw from the same sequence as other pages: the first browser gets 1, the next 2,
// whichever way it was made.
std::atomic<int> g_nextBrowserId{1};

}  // namespace

// The reference is weak because the browser's own state holds its host strongly; a strong one here
// would keep both alive for good.
BrowserHost::BrowserHost(std::weak_ptr<Browser> browser) : m_browser(std::move(browser)) {}

RefPtr<Browser> BrowserHost::CreateBrowserSync(const WindowInfo &window_info, RefPtr<ClientHandler> client,
                                               const QString &url, const BrowserSettings &,
                                               RefPtr<DictionaryValue>, QWebEngineProfile *request_context)
{
    if (!client)
        return nullptr;
    QWebEngineProfile *profile = request_context ? request_context : client->GetProfile();
    RefPtr<Browser> browser = adopt(new PageAdapter(profile, nullptr), window_info, client, false);
    // Loading waits until adopt has returned, so the client knows the browser before any event of
    // its first address. An empty address leaves the page without a load.
    if (!url.isEmpty())
        browser->GetMainFrame()->LoadURL(url);
    return browser;
}

// Expects a page that no other object owns, since the view made here becomes its parent.
RefPtr<Browser> BrowserHost::adopt(PageAdapter *page, const WindowInfo &window_info, RefPtr<ClientHandler> client,
                                   bool popup)
{
    auto d = std::make_unique<Browser::Private>();
    d->id = g_nextBrowserId++;
    d->popup = popup;
    d->client = client;
    auto *view = new QWebEngineView(window_info.parent_view);
    // As the view's child the page is deleted with it, so destroying the parent widget takes down
    // view and page together.
    page->setParent(view);
    view->setPage(page);
    view->setGeometry(window_info.bounds);
    d->view = view;
    d->page = page;
    RefPtr<Browser> browser = Browser::Make(std::move(d));
    // The page can only be attached once the browser exists, and it comes before show and
    // OnAfterCreated so that the client is handed a browser already linked to its page.
    page->Attach(browser);
    if (!window_info.hidden)
        view->show();
    client->OnAfterCreated(browser);
    return browser;
}

bool BrowserHost::CreateBrowser(const WindowInfo &window_info, RefPtr<ClientHandler> client, const QString &url,
                                const BrowserSettings &settings, RefPtr<DictionaryValue> extra_info,
                                QWebEngineProfile *request_context)
{
    if (!client)
        return false;
    // The parent widget may be destroyed before the event loop gets to the creation. The copied
    // window_info would then hold a dangling pointer, which this guarded one reveals.
    QPointer<QWidget> parent = window_info.parent_view;
    // Tells a parent that has died, where creation is dropped, from one that was null from the
    // start, where the page becomes a window of its own.
    const bool hadParent = window_info.parent_view != nullptr;
    // With the client's profile as context, Qt drops the call if that profile is destroyed first.
    // A true result therefore means that creation was scheduled, not that a page exists.
    QTimer::singleShot(0, client->GetProfile(), [=]() {
        if (hadParent && !parent)
            return;
        CreateBrowserSync(window_info, client, url, settings, extra_info, request_context);
    });
    return true;
}

RefPtr<Browser> BrowserHost::GetBrowser() const
{
    return m_browser.lock();
}

RefPtr<ClientHandler> BrowserHost::GetClient() const
{
    auto browser = m_browser.lock();
    return browser ? browser->d->client : nullptr;
}

// Without force the page may still refuse in its unload handling, so a caller can't count on it
// being closed on return. Once closed is set, further calls do nothing.
void BrowserHost::CloseBrowser(bool force_close)
{
    auto browser = m_browser.lock();
    if (!browser || !browser->d->page || browser->d->closed)
        return;
    if (force_close)
        browser->d->page->CloseNow();
    else
        browser->d->page->triggerAction(QWebEnginePage::RequestClose);
}

void BrowserHost::SetFocus(bool focus)
{
    SendFocusEvent(focus);
}

void BrowserHost::SendFocusEvent(bool set_focus)
{
    auto browser = m_browser.lock();
    if (!browser || !browser->d->view)
        return;
    if (set_focus)
        browser->d->view->setFocus(Qt::OtherFocusReason);
    else
        browser->d->view->clearFocus();
}

WindowHandle BrowserHost::GetWindowHandle() const
{
    auto browser = m_browser.lock();
    return browser ? browser->d->view.data() : nullptr;
}

double BrowserHost::GetZoomLevel() const
{
    auto browser = m_browser.lock();
    return browser ? browser->d->zoomLevel : 0.0;
}

void BrowserHost::SetZoomLevel(double level)
{
    auto browser = m_browser.lock();
    if (!browser)
        return;
    browser->d->zoomLevel = level;
    // Level 2 gives 1.2 * 1.2 = 1.44. Level 10 would give about 6.19 and is held at 5.0, yet
    // GetZoomLevel goes on answering 10, so stepping back down starts from there.
    if (browser->d->page)
        browser->d->page->setZoomFactor(std::clamp(std::pow(1.2, level), 0.25, 5.0));
}

void BrowserHost::Find(int /*identifier*/, const QString &text, bool forward, bool match_case, bool find_next)
{
    auto browser = m_browser.lock();
    if (!browser || !browser->d->page)
        return;
    // Without flags Qt searches forward and ignores case, so only the opposite choices add one.
    QWebEnginePage::FindFlags flags;
    if (!forward)
        flags |= QWebEnginePage::FindBackward;
    if (match_case)
        flags |= QWebEnginePage::FindCaseSensitively;
    // The engine continues from the last match while the text stays the same; an empty
    // search resets it so that a new search starts from the top.
    if (!find_next)
        browser->d->page->findText(QString());
    browser->d->page->findText(text, flags);
}

void BrowserHost::StopFinding(bool clear_selection)
{
    auto browser = m_browser.lock();
    if (!browser || !browser->d->page)
        return;
    browser->d->page->findText(QString());
    if (clear_selection)
        browser->d->page->triggerAction(QWebEnginePage::Unselect);
}

void BrowserHost::NotifyMoveOrResizeStarted()
{
}

void BrowserHost::StartDownload(const QString &url)
{
    auto browser = m_browser.lock();
    if (browser && browser->d->page && !url.isEmpty())
        browser->d->page->download(QUrl(url));
}

void BrowserHost::PrepareArchiveInterception()
{
    ArchiveInterception::PrepareCompanion();
}

void BrowserHost::DropPreparedArchiveInterception()
{
    ArchiveInterception::DropPreparedCompanion();
}

void BrowserHost::StartArchiveInterception()
{
    auto browser = m_browser.lock();
    if (browser && browser->d->page)
        browser->d->page->StartArchiveInterception();
}

void BrowserHost::Print()
{
    auto browser = m_browser.lock();
    // Goes through the page's script engine and returns before the script has run.
    if (browser && browser->d->page)
        browser->d->page->runJavaScript(QStringLiteral("window.print()"));
}

}  // namespace vennic
