#include "vennic/relay/foreign_documents.h"

#include "vennic/relay/archive_origin_trust.h"

#include <QtGlobal>

#include <map>
#include <utility>

namespace vennic {
namespace {

// By page and frame: the origins of the foreign documents standing now. Main thread only.
std::map<std::pair<const void *, QString>, QString> &standing()
{
    static std::map<std::pair<const void *, QString>, QString> documents;
    return documents;
}

// Scheme, host and port, the default port written out.
QString originKey(const QUrl &url)
{
    if (url.host().isEmpty())
        return QString();
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    return url.scheme() + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':')
           + QString::number(url.port(defaultPort));
}

}  // namespace

void ForeignDocuments::Committed(const void *page, const QString &frameId, bool mainFrame, const QUrl &url,
                                 const QString &securityOrigin, bool clientsOwn)
{
    auto &documents = standing();
    if (mainFrame) {
        for (auto it = documents.begin(); it != documents.end();)
            it = it->first.first == page ? documents.erase(it) : std::next(it);
    } else {
        documents.erase({page, frameId});
    }
    // Only a document fetched from the network can be foreign: a blank or srcdoc document holds
    // what a document of its origin wrote there, and the engine's error pages have none.
    const bool fetched = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    const QUrl origin(securityOrigin);
    if (clientsOwn || !fetched || !ShowsOnlyClientDocuments(origin))
        return;
    documents[{page, frameId}] = originKey(origin);
    qWarning("A document the client did not serve stands on an archive host's origin (%s): no page of that origin "
             "runs page commands while it stands",
             qPrintable(originKey(origin)));
}

void ForeignDocuments::Detached(const void *page, const QString &frameId)
{
    standing().erase({page, frameId});
}

void ForeignDocuments::PageGone(const void *page)
{
    auto &documents = standing();
    for (auto it = documents.begin(); it != documents.end();)
        it = it->first.first == page ? documents.erase(it) : std::next(it);
}

bool ForeignDocuments::StandsOn(const QUrl &url)
{
    const QString origin = originKey(url);
    for (const auto &document : standing()) {
        if (document.second == origin)
            return true;
    }
    return false;
}

}  // namespace vennic
