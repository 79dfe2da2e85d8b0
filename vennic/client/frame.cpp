/*
 * Implements a page's main frame as a thin handle over its Browser. The frame holds only a weak
 * reference, so each operation locks it first and does nothing, or answers a neutral value, once
 * the browser has gone. Loads, scripts and edit commands then pass to the page adapter. A frame
 * made by OfDocument also carries a fixed address and served flag, which its address and archive
 * queries use instead of the page's current state; its commands still act on the live page.
 */
#include "vennic/client/frame.h"

#include "vennic/archive/archive_url.h"
#include "vennic/client/browser_private.h"
#include "vennic/client/page_adapter.h"
#include "vennic/relay/foreign_documents.h"

#include <QTimer>
#include <QWebEngineHttpRequest>
#include <QWebEngineProfile>

namespace vennic {

Frame::Frame(std::weak_ptr<Browser> browser) : m_browser(std::move(browser)) {}

RefPtr<Frame> Frame::OfDocument(std::weak_ptr<Browser> browser, const QUrl &url, bool servedFromArchive)
{
    // The constructor is private, so std::make_shared cannot reach it and the frame is allocated
    // directly.
    RefPtr<Frame> frame(new Frame(std::move(browser)));
    frame->m_ofDocument = true;
    frame->m_documentUrl = url;
    frame->m_documentServed = servedFromArchive;
    return frame;
}

Frame::~Frame() = default;

bool Frame::IsValid() const
{
    auto browser = m_browser.lock();
    // The browser object can outlive its page while someone still holds a reference, so a
    // successful lock alone does not make the frame valid.
    return browser && browser->d->page && !browser->d->closed;
}

bool Frame::IsMain() const
{
    return true;
}

bool Frame::IsFocused() const
{
    auto browser = m_browser.lock();
    return browser && browser->d->view && browser->d->view->hasFocus();
}

int64_t Frame::GetIdentifier() const
{
    auto browser = m_browser.lock();
    return browser ? browser->d->id : -1;
}

QString Frame::GetName() const
{
    return QString();
}

QString Frame::GetURL() const
{
    // Answered without the browser, so a document's frame still knows its address after the page
    // has gone.
    if (m_ofDocument)
        return ToNetworkUrl(m_documentUrl).toString();
    auto browser = m_browser.lock();
    if (!browser || !browser->d->page)
        return QString();
    return ToNetworkUrl(browser->d->page->url()).toString();
}

bool Frame::IsServedFromArchive() const
{
    bool served = m_documentServed;
    QUrl url = m_documentUrl;
    if (!m_ofDocument) {
        auto browser = m_browser.lock();
        if (!browser || !browser->d->page)
            return false;
        // For a live frame, both the standing and the address come from the newest recorded
        // document, not from the page's current url, which a script can change without a new
        // document.
        const MainFrameDocuments &documents = browser->d->page->MainDocuments();
        served = documents.StandingOf(documents.Newest()) == MainFrameDocuments::Standing::Served;
        url = documents.UrlOf(documents.Newest());
    }
    // Checked at each call rather than stored, so the answer for the same document can change as
    // other documents come and go.
    return served && !ForeignDocuments::StandsOn(url);
}

RefPtr<Browser> Frame::GetBrowser() const
{
    return m_browser.lock();
}

void Frame::ExecuteJavaScript(const QString &code, const QString &, int)
{
    auto browser = m_browser.lock();
    if (browser && browser->d->page)
        browser->d->page->runJavaScript(code);
}

void Frame::LoadURL(const QString &url)
{
    auto browser = m_browser.lock();
    if (!browser || !browser->d->page || url.isEmpty())
        return;
    browser->d->page->Load(QWebEngineHttpRequest(QUrl(url)));
}

void Frame::ReplaceErrorPage(const QString &url)
{
    auto browser = m_browser.lock();
    if (!browser || !browser->d->page || url.isEmpty())
        return;
    browser->d->page->ReplaceErrorPage(QUrl(url));
}

void Frame::LoadRequest(RefPtr<Request> request)
{
    auto browser = m_browser.lock();
    if (!browser || !browser->d->page || !request || request->GetURL().isEmpty())
        return;
    QWebEngineHttpRequest http(QUrl(request->GetURL()));
    // The comparison is exact and case-sensitive: "POST" gives Post, while "PUT" or "post" goes
    // out as Get.
    http.setMethod(request->GetMethod() == QLatin1String("POST") ? QWebEngineHttpRequest::Post
                                                                  : QWebEngineHttpRequest::Get);
    HeaderMap headers;
    request->GetHeaderMap(headers);
    for (const auto &header : headers)
        http.setHeader(header.first.toUtf8(), header.second.toUtf8());
    if (auto postData = request->GetPostData()) {
        QByteArray body;
        PostData::ElementVector elements;
        postData->GetElements(elements);
        // Byte elements are joined in order with nothing between them: "a=1" followed by "&b=2"
        // gives the 7-byte body "a=1&b=2". Elements of other types add nothing.
        for (const auto &element : elements) {
            if (element->GetType() != PDE_TYPE_BYTES)
                continue;
            QByteArray bytes(int(element->GetBytesCount()), '\0');
            element->GetBytes(size_t(bytes.size()), bytes.data());
            body += bytes;
        }
        http.setPostData(body);
    }
    browser->d->page->Load(http);
}

namespace {

// The lock is held in browser for the whole call, so the Browser object stays alive while the
// action is triggered.
void trigger(const std::weak_ptr<Browser> &weak, QWebEnginePage::WebAction action)
{
    if (auto browser = weak.lock())
        if (auto page = browser->GetQtPage())
            page->triggerAction(action);
}

}  // namespace

void Frame::Undo() { trigger(m_browser, QWebEnginePage::Undo); }
void Frame::Redo() { trigger(m_browser, QWebEnginePage::Redo); }
void Frame::Cut() { trigger(m_browser, QWebEnginePage::Cut); }
void Frame::Copy() { trigger(m_browser, QWebEnginePage::Copy); }
void Frame::Paste() { trigger(m_browser, QWebEnginePage::Paste); }
void Frame::Delete()
{
    // Qt WebEngine has no web action for deleting the selection, so this one goes through the
    // page's script.
    ExecuteJavaScript(QStringLiteral("document.execCommand('delete')"), QString(), 0);
}
void Frame::SelectAll() { trigger(m_browser, QWebEnginePage::SelectAll); }

void Frame::SendProcessMessage(ProcessId target_process, RefPtr<ProcessMessage> message)
{
    auto browser = m_browser.lock();
    if (!browser || target_process != PID_RENDERER || !message || !browser->d->sink)
        return;
    // The sink gets the page's main frame rather than this object, so a message sent through a
    // document's frame does not carry that document's address.
    browser->d->sink(browser->GetMainFrame(), message);
}

void Frame::ClearCache(int, std::function<void()> done)
{
    auto browser = m_browser.lock();
    if (browser && browser->d->page)
        browser->d->page->ClearCache(std::move(done));
    else if (done)
        QTimer::singleShot(0, std::move(done));  // no page, nothing to wait for; its caller still goes on
}

}  // namespace vennic
