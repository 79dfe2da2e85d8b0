/*
 * Lets the client's request and response hooks work on requests that a page script announces over
 * the web channel. beforeLoad() runs the header hook and records a question, plus a ticket if the
 * response is to be filtered; TakeAsked() later matches the real request to that question and
 * marks the ticket as sent. filterResponse() then uses up the ticket, while settled() clears a
 * question whose request was not seen. Form posts take a separate path: formPost() stores the body
 * until the matching navigation picks it up.
 */
#include "vennic/messaging/page_request_hooks.h"

#include "vennic/app/kov_util.h"
#include "vennic/archive/archive_url.h"
#include "vennic/client/browser.h"
#include "vennic/client/browser_host.h"
#include "vennic/client/client_handler.h"
#include "vennic/client/crypto_replace_response_filter.h"
#include "vennic/client/request.h"
#include "vennic/client/response.h"
#include "vennic/messaging/page_transport.h"
#include "vennic/messaging/request_wrapper_script.h"

#include <QUuid>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace vennic {
namespace {

// Questions whose request never left (aborted at once, refused by the engine) are forgotten
// beyond these.
constexpr size_t kMaxQuestions = 64;
// A ticket goes when its response is filtered or its question is settled unseen; the cap bounds
// those for which neither happens.
constexpr size_t kMaxTickets = 64;
constexpr size_t kMaxFormPosts = 8;

// The comparison is exact, so a method in lower case does not count.
bool isBodyMethod(const QString &method)
{
    return method == QLatin1String("POST") || method == QLatin1String("PUT") || method == QLatin1String("DELETE");
}

// The address as the request policy sees it: the network form, without a fragment.
QUrl policyUrl(const QString &url)
{
    return ToNetworkUrl(QUrl(url)).adjusted(QUrl::RemoveFragment);
}

// Both sides are expected in the form policyUrl() gives; otherwise a fragment alone would make
// them differ.
bool sameUrl(const QUrl &a, const QUrl &b)
{
    return a.toString(QUrl::FullyEncoded) == b.toString(QUrl::FullyEncoded);
}

// Gives the same list of [name, value] pairs that beforeLoad() takes.
QVariantList headerPairs(const HeaderMap &headers)
{
    QVariantList pairs;
    // The inner list is wrapped in a QVariant because appending a bare QVariantList would add its
    // elements one by one.
    for (const auto &header : headers)
        pairs.append(QVariant(QVariantList{header.first, header.second}));
    return pairs;
}

}  // namespace

PageRequestHooks::PageRequestHooks(const RefPtr<Browser> &browser, QObject *parent)
    : QObject(parent), m_browser(browser)
{
}

QString PageRequestHooks::ObjectName()
{
    return QStringLiteral("vennicRequestHooks");
}

void PageRequestHooks::Attach(const RefPtr<Browser> &browser, QWebChannel *channel)
{
    QWebEnginePage *page = browser ? browser->GetQtPage() : nullptr;
    // With crypto off no object is created, and TakeAsked() then answers No for this page.
    if (!page || !channel || !KovUtil::GetEnableCrypto())
        return;
    // The parent is the page, not the channel, because TakeAsked() looks for the object among the
    // page's direct children.
    channel->registerObject(ObjectName(), new PageRequestHooks(browser, page));

    QWebEngineScript script;
    script.setName(QStringLiteral("vennic-request-wrapper"));
    script.setSourceCode(PageTransportScript(QString::fromLatin1(kRequestWrapperScript).arg(ObjectName())));
    // At document creation, so that the wrapper is in place before the page's own scripts run.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The main world shares its globals with the page's scripts; a wrapper in an isolated world
    // would not be seen by them.
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    page->scripts().insert(script);
}

// Tells whether the client was already asked about this request and what it answered. A match uses
// up the question, so two equal requests take two questions, in the order they were asked.
PageRequestHooks::Asked PageRequestHooks::TakeAsked(const RefPtr<Browser> &browser, const RefPtr<Request> &request)
{
    QWebEnginePage *page = browser ? browser->GetQtPage() : nullptr;
    auto *hooks = page ? page->findChild<PageRequestHooks *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!hooks)
        return Asked::No;
    const ResourceType type = request->GetResourceType();
    const QString method = request->GetMethod();
    const QUrl url = policyUrl(request->GetURL());
    // Navigations are not announced through beforeLoad(), so they are not compared with the
    // questions; a POST only gets its stored form body.
    if (type == RT_MAIN_FRAME || type == RT_SUB_FRAME) {
        if (method == QLatin1String("POST"))
            hooks->giveFormPost(request, url);
        return Asked::No;
    }
    for (auto it = hooks->m_questions.begin(); it != hooks->m_questions.end(); ++it) {
        if (it->method != method || !sameUrl(it->url, url))
            continue;
        // Copied because the erase below invalidates the iterator.
        const Question question = *it;
        hooks->m_questions.erase(it);
        auto ticket = hooks->m_tickets.find(question.ticket);
        // The ticket may be missing: none was issued, or it was dropped at the cap.
        if (ticket != hooks->m_tickets.end())
            ticket->second.sent = true;
        return question.taken ? Asked::Taken : Asked::Declined;
    }
    return Asked::No;
}

// Attaches the oldest stored body for this address and removes it, so that one form post serves
// one navigation. Without a match the request stays as it is.
void PageRequestHooks::giveFormPost(const RefPtr<Request> &request, const QUrl &url)
{
    for (auto it = m_formPosts.begin(); it != m_formPosts.end(); ++it) {
        if (!sameUrl(it->url, url))
            continue;
        const FormPost post = *it;
        m_formPosts.erase(it);
        auto postData = PostData::Create();
        auto element = PostDataElement::Create();
        element->SetToBytes(size_t(post.body.size()), post.body.constData());
        postData->AddElement(element);
        request->SetPostData(postData);
        // The engine sends this same type for these two encodings.
        if (request->GetHeaderByName(QStringLiteral("Content-Type")).isEmpty()) {
            // The map is read, extended and written back, so that the headers already there are
            // passed on with the new one.
            HeaderMap headers;
            request->GetHeaderMap(headers);
            headers.emplace(QStringLiteral("Content-Type"), post.contentType);
            request->SetHeaderMap(headers);
        }
        return;
    }
}

// Acts only while the question is still stored, which means that TakeAsked() has not matched it.
// Once matched, the call finds nothing and the ticket stays for filterResponse().
void PageRequestHooks::settled(const QString &question)
{
    for (auto it = m_questions.begin(); it != m_questions.end(); ++it) {
        if (it->id != question)
            continue;
        // Never seen leaving: no response for the body filter either.
        m_tickets.erase(it->ticket);
        m_questions.erase(it);
        return;
    }
}

void PageRequestHooks::formPost(const QString &url, const QString &contentType, const QString &body)
{
    // Other encodings, such as multipart/form-data, are not stored, and their navigation gets no
    // body from here.
    if (contentType != QLatin1String("application/x-www-form-urlencoded") && contentType != QLatin1String("text/plain"))
        return;
    if (m_formPosts.size() >= kMaxFormPosts)
        m_formPosts.pop_front();
    // Stored under the policy form of the address, the form giveFormPost() compares with.
    m_formPosts.push_back({policyUrl(url), contentType, body.toUtf8()});
}

// Runs the client's header hook on a request built from the page's description, before the real
// one is sent. The answer carries the hook's decision, the headers and the ids the page needs for
// settled() and filterResponse().
QVariantMap PageRequestHooks::beforeLoad(const QString &method, const QString &url, const QVariantList &headers,
                                         const QString &base64Body)
{
    // This default goes back unchanged when there is no client, for a method such as GET and for
    // schemes other than http and https; it then has no "headers" or "question" entry.
    QVariantMap answer{{QStringLiteral("use"), false}, {QStringLiteral("ticket"), QString()}};
    RefPtr<Browser> browser = m_browser.lock();
    RefPtr<ClientHandler> client = browser ? browser->GetHost()->GetClient() : nullptr;
    const QUrl target = policyUrl(url);
    const QString scheme = target.scheme();
    if (!client || !isBodyMethod(method) || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return answer;

    auto request = Request::Create();
    request->SetURL(target.toString());
    request->SetMethod(method);
    request->SetResourceType(RT_XHR);
    HeaderMap map;
    for (const QVariant &pair : headers) {
        const QVariantList nameAndValue = pair.toList();
        // An entry that is not a pair of name and value is skipped.
        if (nameAndValue.size() == 2)
            map.emplace(nameAndValue.at(0).toString(), nameAndValue.at(1).toString());
    }
    request->SetHeaderMap(map);
    const QByteArray body = QByteArray::fromBase64(base64Body.toLatin1());
    // An empty body leaves the request without post data instead of with an empty element.
    if (!body.isEmpty()) {
        auto postData = PostData::Create();
        auto element = PostDataElement::Create();
        element->SetToBytes(size_t(body.size()), body.constData());
        postData->AddElement(element);
        request->SetPostData(postData);
    }

    const bool taken = client->RunRequestHeaderHook(browser, browser->GetMainFrame(), request);
    // Read after the hook has run, so that headers it set can go into the answer.
    request->GetHeaderMap(map);
    QString ticket;
    // Without a filter to apply the ticket stays empty, and an empty id finds nothing in m_tickets
    // later.
    if (client->GetDelegate() && CryptoReplaceResponseFilter::Applies(KovUtil::GetEnableCrypto(), request)) {
        ticket = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (m_tickets.size() >= kMaxTickets)
            m_tickets.erase(m_tickets.begin());
        // Keeps the request as the hook left it; the body filter is given this same one.
        m_tickets[ticket].request = request;
    }
    // The oldest question makes room, since they are stored in the order asked.
    if (m_questions.size() >= kMaxQuestions)
        m_questions.pop_front();
    const QString question = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Keeps the hook's result, which TakeAsked() reports as Taken or Declined when the request
    // comes by.
    m_questions.push_back({question, method, target, taken, ticket});

    answer[QStringLiteral("use")] = taken;
    answer[QStringLiteral("headers")] = headerPairs(map);
    answer[QStringLiteral("ticket")] = ticket;
    answer[QStringLiteral("question")] = question;
    return answer;
}

// Runs the client's body filter on a response the page has received. An empty map means there is
// no filtered body to use.
QVariantMap PageRequestHooks::filterResponse(const QString &ticket, int status, const QString &statusText,
                                             const QString &url, const QString &headerText,
                                             const QString &base64Body)
{
    auto found = m_tickets.find(ticket);
    if (found == m_tickets.end())
        return {};
    const Ticket entry = found->second;
    // Removed before the checks, so a ticket works once, whatever the outcome.
    m_tickets.erase(found);
    RefPtr<Browser> browser = m_browser.lock();
    RefPtr<ClientHandler> client = browser ? browser->GetHost()->GetClient() : nullptr;
    // sent is set by TakeAsked() alone, so a ticket whose request was not matched there gets no
    // filtering.
    if (!entry.sent || !client)
        return {};

    auto response = Response::Create();
    response->SetStatus(status);
    response->SetStatusText(statusText);
    response->SetURL(policyUrl(url).toString());
    HeaderMap headers;
    for (const QString &line : headerText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        // Only the first colon divides, so "Date: 10:30" gives "Date" and "10:30". A line without
        // a colon, or with nothing before it, is dropped.
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            headers.emplace(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    response->SetHeaderMap(headers);
    const QString contentType = response->GetHeaderByName(QStringLiteral("content-type"));
    // Cuts off the parameters: "Text/HTML; charset=utf-8" becomes "text/html".
    response->SetMimeType(contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower());

    const QByteArray body = QByteArray::fromBase64(base64Body.toLatin1());
    // A copy that can be changed, because the filter puts its result into the same vector.
    std::vector<uint8_t> bytes(body.begin(), body.end());
    if (!client->FilterResponseBody(browser, browser->GetMainFrame(), entry.request, response, bytes))
        return {};
    const QByteArray filtered(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
    // Base64 again, since the channel carries text and the body may hold any bytes.
    return {{QStringLiteral("body"), QString::fromLatin1(filtered.toBase64())}};
}

}  // namespace vennic
