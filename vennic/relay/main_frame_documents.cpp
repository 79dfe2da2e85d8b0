/*
 * Keeps two short queues, the documents a page created and the relay's commit reports no document
 * has taken, and pairs them in order. Creations and reports arrive by separate ways, so either may
 * come first; both therefore end in settle(), which matches whatever can be matched by then. A
 * standing leaves Waiting once and is not changed afterwards.
 */
#include "vennic/relay/main_frame_documents.h"

#include "vennic/archive/archive_url.h"
#include "vennic/relay/archive_origin_trust.h"

#include <algorithm>

namespace vennic {
namespace {

// Documents and reports kept: commands refer to recent documents only, and a page that makes
// documents faster than the relay reports them has its oldest ones refused.
constexpr size_t kKept = 32;

// A report names the document's address without its fragment.
bool sameDocumentAddress(const QUrl &a, const QUrl &b)
{
    return a.adjusted(QUrl::RemoveFragment) == b.adjusted(QUrl::RemoveFragment);
}

}  // namespace

void MainFrameDocuments::Created(const QUrl &url)
{
    Standing standing = Standing::NotServed;
    if (IsArchiveUrl(url))
        standing = Standing::Served;  // only the client answers the archive schemes
    else if (m_reporting && ShowsOnlyClientDocuments(url))
        standing = Standing::Waiting;
    m_documents.push_back({m_next++, url, standing});
    // A document dropped here is no longer found by its serial, so StandingOf answers NotServed
    // for it.
    if (m_documents.size() > kKept)
        m_documents.pop_front();
    settle();
}

void MainFrameDocuments::Committed(const QUrl &url, bool servedFromArchive)
{
    m_commits.push_back({url, servedFromArchive});
    if (m_commits.size() > kKept)
        m_commits.pop_front();
    settle();
}

void MainFrameDocuments::StopWaiting()
{
    m_reporting = false;
    for (Document &document : m_documents) {
        if (document.standing == Standing::Waiting)
            document.standing = Standing::NotServed;
    }
    // Reports left over must not settle anything later; with m_reporting false no new document
    // waits.
    m_commits.clear();
}

void MainFrameDocuments::GiveUp(Serial serial)
{
    for (Document &document : m_documents) {
        // A document already settled as Served keeps that standing.
        if (document.serial == serial && document.standing == Standing::Waiting)
            document.standing = Standing::NotServed;
    }
}

MainFrameDocuments::Standing MainFrameDocuments::StandingOf(Serial serial) const
{
    const Document *document = find(serial);
    return document ? document->standing : Standing::NotServed;
}

QUrl MainFrameDocuments::UrlOf(Serial serial) const
{
    const Document *document = find(serial);
    return document ? document->url : QUrl();
}

const MainFrameDocuments::Document *MainFrameDocuments::find(Serial serial) const
{
    for (const Document &document : m_documents) {
        if (document.serial == serial)
            return &document;
    }
    return nullptr;
}

void MainFrameDocuments::settle()
{
    // Oldest first, because an earlier document has the first claim on a report with its address.
    for (auto waiting = m_documents.begin(); waiting != m_documents.end(); ++waiting) {
        if (waiting->standing != Standing::Waiting)
            continue;
        const auto report = std::find_if(m_commits.begin(), m_commits.end(),
                                         [&](const Commit &commit) { return sameDocumentAddress(commit.url, waiting->url); });
        if (report != m_commits.end()) {
            waiting->standing = report->served ? Standing::Served : Standing::NotServed;
            // Reports ahead of the taken one go too, since later documents may only take later
            // reports.
            m_commits.erase(m_commits.begin(), std::next(report));
            continue;
        }
        // A later document's report already came: this one's never will.
        const bool overtaken = std::any_of(std::next(waiting), m_documents.end(), [&](const Document &later) {
            return later.standing == Standing::Waiting
                   && std::any_of(m_commits.begin(), m_commits.end(),
                                  [&](const Commit &commit) { return sameDocumentAddress(commit.url, later.url); });
        });
        // No later waiting document has a report either, so going on would settle nothing.
        if (!overtaken)
            return;
        // With A and B waiting and only B's report in, A ends here as NotServed and the next round
        // gives B its report.
        waiting->standing = Standing::NotServed;
    }
}

}  // namespace vennic
