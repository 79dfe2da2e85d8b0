/*
 * Decides before a request leaves whether to refuse it, letting pass first what needs no guarding,
 * then what the relay answers or checks.
 */
#include "vennic/relay/navigation_refusal.h"

#include "vennic/archive/archive_url.h"
#include "vennic/archive/request_dump_resource_provider.h"
#include "vennic/relay/archive_interception.h"
#include "vennic/relay/archive_origin_trust.h"

namespace vennic {

bool RefusesNetworkDocument(const ArchiveInterception *relay, NavigationKind kind, const QUrl &target)
{
    if (kind == NavigationKind::Other || IsArchiveUrl(target) || !ShowsOnlyClientDocuments(target)
        || !RefusesNetworkDocuments())
        return false;
    if (!relay)
        return true;
    if (relay->covers(target) && RequestDumpResourceProvider::ForApplication().WouldServe(target))
        return false;
    // Subframes and objects are refused here even while the relay checks main-frame answers.
    return !(kind == NavigationKind::MainFrame && relay->checksDocumentAnswers(target));
}

}  // namespace vennic
