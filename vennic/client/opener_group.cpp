#include "vennic/client/opener_group.h"

#include "vennic/archive/archive_url.h"
#include "vennic/client/page_adapter.h"

namespace vennic {
namespace {

// Whether other's document could script page's archive document.
bool couldScript(const PageAdapter &other, const PageAdapter &page)
{
    // A popup's first, empty document has its opener's origin: page's own.
    if (other.IsBlankPopupOf(page))
        return false;
    const ArchiveServedDocuments &shown = other.ServedDocuments();
    if (shown.ShowsArchiveDocument())
        return false;
    if (shown.ShowsNetworkDocument())
        return shown.ShowsNetworkDocumentOf(ToNetworkUrl(page.url()));
    // Nothing committed yet, a blank page or the like: such a document has the origin of the
    // document that made it, which may be page's.
    return true;
}

}  // namespace

void OpenerGroup::Add(PageAdapter *page)
{
    m_pages.removeAll(nullptr);
    m_pages.append(page);
}

void OpenerGroup::TakeExposedStanding()
{
    for (const QPointer<PageAdapter> &page : m_pages) {
        if (!page || page->IsClosing() || !page->ServedDocuments().ShowsArchiveDocument())
            continue;
        for (const QPointer<PageAdapter> &other : m_pages) {
            if (other && other != page && !other->IsClosing() && couldScript(*other, *page)) {
                page->ServedDocuments().TakeStanding();
                break;
            }
        }
    }
}

}  // namespace vennic
