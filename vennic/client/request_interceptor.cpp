#include "vennic/client/request_interceptor.h"

#include "vennic/archive/archive_url.h"
#include "vennic/client/browser_private.h"
#include "vennic/client/client_handler.h"
#include "vennic/client/page_adapter.h"
#include "vennic/client/script_dialog_channel.h"
#include "vennic/relay/archive_origin_trust.h"
#include "vennic/relay/navigation_refusal.h"
#include "vennic/relay/refusal_page.h"

#include <QWebEngineUrlRequestInfo>

namespace vennic {

namespace {

NavigationKind navigationKind(QWebEngineUrlRequestInfo::ResourceType type)
{
    switch (type) {
    case QWebEngineUrlRequestInfo::ResourceTypeMainFrame: return NavigationKind::MainFrame;
    case QWebEngineUrlRequestInfo::ResourceTypeSubFrame: return NavigationKind::SubFrame;
    case QWebEngineUrlRequestInfo::ResourceTypeObject: return NavigationKind::Object;
    default: return NavigationKind::Other;
    }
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
    const NavigationKind kind = navigationKind(type);
    if (RefusesNetworkDocument(browser->d->page ? browser->d->page->archiveInterception() : nullptr, kind, target)) {
        qWarning("%s", kNetworkDocumentRefused);
        // A frame or window shows the refusal page in its place; an object shows nothing.
        if (kind == NavigationKind::Object)
            info.block(true);
        else
            info.redirect(RefusalPageUrl());
        return;
    }
    if (target != requested)
        info.redirect(target);
}

}  // namespace vennic
