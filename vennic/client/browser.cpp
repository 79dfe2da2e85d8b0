#include "vennic/client/browser.h"

#include "vennic/client/browser_private.h"
#include "vennic/client/page_adapter.h"

#include <QWebEngineHistory>

namespace vennic {

Browser::Browser(std::unique_ptr<Private> data) : d(std::move(data)) {}

Browser::~Browser() = default;

RefPtr<Browser> Browser::Make(std::unique_ptr<Private> d)
{
    RefPtr<Browser> browser(new Browser(std::move(d)));
    browser->d->host.reset(new BrowserHost(browser));
    browser->d->mainFrame.reset(new Frame(browser));
    return browser;
}

int Browser::GetIdentifier() const
{
    return d->id;
}

bool Browser::IsSame(const RefPtr<Browser> &that) const
{
    return that && that->d->id == d->id;
}

bool Browser::IsPopup() const
{
    return d->popup;
}

bool Browser::HasDocument() const
{
    return d->page && !d->page->url().isEmpty();
}

RefPtr<BrowserHost> Browser::GetHost()
{
    return d->host;
}

RefPtr<Frame> Browser::GetMainFrame()
{
    return d->mainFrame;
}

RefPtr<Frame> Browser::GetFocusedFrame()
{
    return d->mainFrame;
}

bool Browser::CanGoBack() const
{
    return d->page && d->page->history()->canGoBack();
}

void Browser::GoBack()
{
    if (d->page)
        d->page->triggerAction(QWebEnginePage::Back);
}

bool Browser::CanGoForward() const
{
    return d->page && d->page->history()->canGoForward();
}

void Browser::GoForward()
{
    if (d->page)
        d->page->triggerAction(QWebEnginePage::Forward);
}

bool Browser::IsLoading() const
{
    return d->page && d->loading;
}

void Browser::Reload()
{
    if (d->page)
        d->page->triggerAction(QWebEnginePage::Reload);
}

void Browser::ReloadIgnoreCache()
{
    if (d->page)
        d->page->triggerAction(QWebEnginePage::ReloadAndBypassCache);
}

void Browser::StopLoad()
{
    if (d->page)
        d->page->triggerAction(QWebEnginePage::Stop);
}

void Browser::SetRendererMessageSink(RendererMessageSink sink)
{
    d->sink = std::move(sink);
}

QWebEnginePage *Browser::GetQtPage() const
{
    return d->page.data();
}

QWebEngineView *Browser::GetQtView() const
{
    return d->view.data();
}

}  // namespace vennic
