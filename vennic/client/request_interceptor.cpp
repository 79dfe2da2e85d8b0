#include "vennic/client/request_interceptor.h"

#include "vennic/app/archive_schemes.h"
#include "vennic/archive/archive_url.h"
#include "vennic/archive/request_dump_resource_provider.h"
#include "vennic/client/archive_interception.h"
#include "vennic/client/archive_origin_rule.h"
#include "vennic/client/browser_private.h"
#include "vennic/client/client_handler.h"
#include "vennic/client/page_adapter.h"
#include "vennic/client/script_dialog_channel.h"

#include <QWebEngineUrlRequestInfo>

namespace vennic {

namespace {

// Whether target, where the request for a frame's or window's document goes, is a network document
// of an origin that shows only the client's own documents (archive_origin_rule.h). A main frame's
// answer is checked by the page's relay when it runs, which lets downloads through; nothing else
// sees a frame's answer before the engine shows it, so there such a navigation is refused.
bool refusesNetworkDocument(const PageAdapter *page, const QWebEngineUrlRequestInfo &info, const QUrl &target)
{
    const auto type = info.resourceType();
    const bool mainFrame = type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
    if ((!mainFrame && type != QWebEngineUrlRequestInfo::ResourceTypeSubFrame
         && type != QWebEngineUrlRequestInfo::ResourceTypeObject)
        || IsArchiveUrl(target) || !ShowsOnlyClientDocuments(target))
        return false;
    const ArchiveInterception *relay = page ? page->archiveInterception() : nullptr;
    if (!relay)
        return true;
    // The relay answers an archive entry itself.
    if (relay->covers(target) && RequestDumpResourceProvider::ForApplication().WouldServe(target))
        return false;
    return !(mainFrame && relay->checksDocumentAnswers(target));
}

}  // namespace

RequestInterceptor::RequestInterceptor(std::weak_ptr<Browser> browser) : m_browser(std::move(browser)) {}

void RequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    auto browser = m_browser.lock();
    if (!browser || !browser->d->client)
        return;
    auto client = browser->d->client;
    auto frame = browser->GetMainFrame();
    // A page asking its own script dialog: nothing goes out; the handler learns whose it is.
    if (IsScriptDialogRequest(info)) {
        MarkScriptDialogRequest(info, browser->d->page);
        return;
    }

    // The policy works on the http/https form, also for requests that a page of an archive
    // host makes relative to its own (archive-scheme) address.
    const QUrl requested = info.requestUrl();
    const QUrl network = ToNetworkUrl(requested);

    auto request = Request::Create();
    request->SetURL(network.toString());
    request->SetMethod(QString::fromLatin1(info.requestMethod()));
    request->SetResourceType(ResourceType(info.resourceType()));
    request->SetFirstPartyForCookies(ToNetworkUrl(info.firstPartyUrl()).toString());

    const auto type = info.resourceType();
    if (type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame && browser->d->page)
        browser->d->page->ServedDocuments().NavigationRequested(network);
    if (type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame ||
        type == QWebEngineUrlRequestInfo::ResourceTypeSubFrame) {
        const bool redirect = info.navigationType() == QWebEngineUrlRequestInfo::NavigationTypeRedirect;
        if (client->OnBeforeBrowse(browser, frame, request, false, redirect)) {
            info.block(true);
            return;
        }
    }

    if (client->OnBeforeResourceLoad(browser, frame, request) == RV_CANCEL) {
        info.block(true);
        return;
    }
    // Qt shows the interceptor no request headers, so the request started with none: every
    // header it holds now was set by the policy.
    HeaderMap headers;
    request->GetHeaderMap(headers);
    for (const auto &header : headers)
        info.setHttpHeader(header.first.toUtf8(), header.second.toUtf8());

    // The policy answers with the URL to load: the archive form when an archive holds it,
    // else the (possibly rewritten) network form.
    QUrl target(request->GetURL());
    // The archive schemes answer every origin with CORS headers: another site's requests go
    // to the network as its other requests do, so it never reads an archive entry. A request
    // without an origin of its own (sandboxed or data: frames, data: workers) is another site's.
    const bool navigation = type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame
                            || type == QWebEngineUrlRequestInfo::ResourceTypeSubFrame;
    if (IsArchiveUrl(target) && !navigation) {
        const QString initiator = NetworkOrigin(info.initiator());
        if (initiator.isEmpty() || initiator != NetworkOrigin(target))
            target = ToNetworkUrl(target);
    }
    if (refusesNetworkDocument(browser->d->page, info, target)) {
        qWarning("%s", kNetworkDocumentRefused);
        info.block(true);
        return;
    }
    if (target != requested)
        info.redirect(target);
}

}  // namespace vennic
