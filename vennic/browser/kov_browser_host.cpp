#include "vennic/browser/kov_browser_host.h"

#include "vennic/app/browser_manager.h"
#include "vennic/browser/browser_control.h"
#include "vennic/browser/page_input_handler.h"
#include "vennic/client/browser_host.h"
#include "vennic/client/dictionary_value.h"
#include "vennic/client/post_data.h"
#include "vennic/client/post_data_element.h"
#include "vennic/client/request.h"

#include <QNetworkCookie>
#include <QTimer>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace vennic {
namespace {

QWebEngineProfile *requestContext()
{
    BrowserManager *manager = BrowserManager::Get();
    return manager ? manager->GetRequestContext() : nullptr;
}

// The cookie by which servers on this machine recognise the client: host-only for
// localhost, no path, not secure, not HTTP-only, a session cookie.
void setIdentifyingCookie()
{
    QWebEngineProfile *profile = requestContext();
    if (!profile)
        return;
    const QNetworkCookie cookie(QByteArrayLiteral("Browser"), QByteArrayLiteral("kovBrowser"));
    profile->cookieStore()->setCookie(cookie, QUrl(QStringLiteral("http://localhost")));
}

}  // namespace

struct KovBrowserHost::Private {
    std::unique_ptr<BrowserControl> control;
};

KovBrowserHost::KovBrowserHost(BrowserDelegate *delegate) : d(new Private)
{
    setIdentifyingCookie();
    d->control.reset(new BrowserControl(delegate));
}

KovBrowserHost::~KovBrowserHost()
{
    d->control.reset();
}

int KovBrowserHost::NewPage(WindowHandle parent, const std::wstring &url, BrowserSettings settings, bool)
{
    if (!d->control)
        return -1;
    return d->control->CreateBrowserSync(parent, url, QRect(0, 0, 0, 0), settings, DictionaryValue::Create(),
                                         requestContext());
}

void KovBrowserHost::ShowPage(int browserId, int x, int y, int width, int height)
{
    // Sizes widen by sign extension, as the control's sizes are unsigned; the control
    // clamps what no widget can take.
    if (d->control)
        d->control->Show(browserId, x, y, static_cast<uint64_t>(static_cast<int64_t>(width)),
                         static_cast<uint64_t>(static_cast<int64_t>(height)));
}

void KovBrowserHost::Invalidate(int browserId, int x, int y, int width, int height)
{
    ShowPage(browserId, x, y, width, height);
    if (RefPtr<Browser> browser = GetBrowser(browserId))
        browser->GetHost()->NotifyMoveOrResizeStarted();
}

void KovBrowserHost::HidePage(int browserId)
{
    if (d->control)
        d->control->Hide(browserId);
}

void KovBrowserHost::DelPage(int browserId)
{
    if (d->control)
        d->control->CloseBrowser(browserId);
}

RefPtr<Browser> KovBrowserHost::GetBrowser(int browserId) const
{
    return d->control ? d->control->GetBrowser(browserId) : nullptr;
}

void KovBrowserHost::LoadURL(int browserId, const std::wstring &url)
{
    if (RefPtr<Browser> browser = GetBrowser(browserId))
        browser->GetMainFrame()->LoadURL(QString::fromStdWString(url));
}

void KovBrowserHost::LoadWithPostData(int browserId, const std::wstring &url, std::string body,
                                      std::string contentType)
{
    RefPtr<Browser> browser = GetBrowser(browserId);
    if (!browser)
        return;
    RefPtr<PostData> postData = PostData::Create();
    RefPtr<PostDataElement> element = PostDataElement::Create();
    element->SetToBytes(body.size(), body.data());
    postData->AddElement(element);

    HeaderMap headers;
    headers.emplace(QStringLiteral("Content-Type"), QString::fromStdString(contentType));

    RefPtr<Request> request = Request::Create();
    request->SetURL(QString::fromStdWString(url));
    request->SetMethod(QStringLiteral("POST"));
    request->SetHeaderMap(headers);
    request->SetPostData(postData);
    browser->GetMainFrame()->LoadRequest(request);
}

void KovBrowserHost::ReLoad(int browserId)
{
    if (RefPtr<Browser> browser = GetBrowser(browserId))
        browser->Reload();
}

void KovBrowserHost::StopLoad(int browserId)
{
    if (RefPtr<Browser> browser = GetBrowser(browserId))
        browser->StopLoad();
}

bool KovBrowserHost::CanGoBack(int browserId)
{
    RefPtr<Browser> browser = GetBrowser(browserId);
    return browser && browser->CanGoBack();
}

void KovBrowserHost::GoBack(int browserId)
{
    if (RefPtr<Browser> browser = GetBrowser(browserId))
        browser->GoBack();
}

bool KovBrowserHost::CanGoForward(int browserId)
{
    RefPtr<Browser> browser = GetBrowser(browserId);
    return browser && browser->CanGoForward();
}

void KovBrowserHost::GoForward(int browserId)
{
    if (RefPtr<Browser> browser = GetBrowser(browserId))
        browser->GoForward();
}

void KovBrowserHost::UpdateZoom(int browserId, int step)
{
    if (RefPtr<Browser> browser = GetBrowser(browserId))
        PageInputHandler::StepZoom(browser, step);
}

std::wstring KovBrowserHost::GetFinalURL(int browserId)
{
    RefPtr<Browser> browser = GetBrowser(browserId);
    return browser ? browser->GetMainFrame()->GetURL().toStdWString() : std::wstring();
}

void KovBrowserHost::ClearCache(int flags, std::function<void()> done)
{
    RefPtr<Browser> browser = d->control ? d->control->GetAnyBrowser() : nullptr;
    if (browser)
        browser->GetMainFrame()->ClearCache(flags, std::move(done));
    else if (done)
        QTimer::singleShot(0, std::move(done));
}

}  // namespace vennic
