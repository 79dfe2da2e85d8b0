#include "vennic/relay/archive_served_documents.h"

#include "vennic/archive/archive_url.h"

namespace vennic {
namespace {

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return !a.isEmpty() && a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

// A navigation asks without the fragment; the document it commits may carry one.
QUrl withoutFragment(const QUrl &url)
{
    return ToNetworkUrl(url).adjusted(QUrl::RemoveFragment);
}

bool isWebScheme(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

}  // namespace

void ArchiveServedDocuments::NavigationRequested(const QUrl &url)
{
    m_inFlight = withoutFragment(url);
    m_inFlightAnswered = false;
    ++m_generation;
    // A new document at the address shown now comes without an address change, so the standing
    // waits for the archive's answer: the network may answer this time.
    m_archiveAgain = m_shown == Shown::ArchiveDocument && !IsArchiveUrl(m_address)
                     && m_inFlight == withoutFragment(m_address);
    if (m_archiveAgain)
        m_shown = Shown::NetworkDocument;
}

void ArchiveServedDocuments::DocumentAnswered(const QUrl &url)
{
    if (m_inFlight.isEmpty() || withoutFragment(url) != m_inFlight)
        return;
    m_inFlightAnswered = true;
    if (m_archiveAgain)
        m_shown = Shown::ArchiveDocument;
}

void ArchiveServedDocuments::AddressChanged(const QUrl &url)
{
    // Only the client answers the archive schemes, and no page can move its address into them.
    if (IsArchiveUrl(url)) {
        committed(Shown::ArchiveDocument, url);
        return;
    }
    const Shown notAnswered = isWebScheme(url) ? Shown::NetworkDocument : Shown::Other;
    if (!m_inFlight.isEmpty() && withoutFragment(url) == m_inFlight) {
        // The navigation's commit, or the page's own address change to that address.
        committed(m_inFlightAnswered && !ShowsNetworkDocumentOf(url) ? Shown::ArchiveDocument : notAnswered, url);
        return;
    }
    // Within one origin this is the same document under another address: it keeps what it is.
    // Another origin is another document, and not one the client answered.
    if (!sameOrigin(m_address, url))
        committed(notAnswered, url);
    else
        m_address = url;
}

bool ArchiveServedDocuments::ShowsNetworkDocumentOf(const QUrl &url) const
{
    return m_shown == Shown::NetworkDocument && sameOrigin(m_address, url);
}

void ArchiveServedDocuments::ErrorPageShown(int generation)
{
    if (generation == m_generation)
        m_shown = Shown::Other;
}

void ArchiveServedDocuments::committed(Shown shown, const QUrl &url)
{
    m_shown = shown;
    m_address = url;
    m_inFlight.clear();
    m_inFlightAnswered = false;
    m_archiveAgain = false;
    ++m_generation;
}

}  // namespace vennic
