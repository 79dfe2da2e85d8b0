#pragma once
// Inside vennic only: whether the client itself answered the document a page's main frame shows
// from a built-in archive. Pages may run the client's commands on that fact, so it belongs to
// the committed document and never to its address: a page can change its address without a new
// document (history.pushState, replaceState, a fragment), and what a service worker or the
// network answers under an archive address is no archive page.
//
// Qt tells of a new address (urlChanged) in the order the page's messages arrive, but not
// whether a new document came with it. A new address counts as the commit of the main-frame
// navigation in flight when it is that navigation's address; the document is the archive's when
// the client answered that navigation from an archive. A network document of the same origin
// could give itself that address while the navigation is in flight, so a commit that follows
// such a document is not taken as the archive's (only origins trusted whole show such documents
// beside archive pages, see archive_origin_rule.h). A new document at the address shown now brings no address change at
// all: there the standing waits for the archive's answer.

#include <QUrl>

namespace vennic {

class ArchiveServedDocuments {
public:
    // A main-frame navigation, or its redirect, asks for url.
    void NavigationRequested(const QUrl &url);
    // The client answered a document request for url from an archive.
    void DocumentAnswered(const QUrl &url);
    // The main frame's address is now url, as the engine shows it.
    void AddressChanged(const QUrl &url);
    // Counts the navigations asked for and the documents committed: a finding about the document
    // shown now holds only while this stays the same.
    int Generation() const { return m_generation; }
    // The engine showed its error page for a failed load while Generation() was generation.
    void ErrorPageShown(int generation);
    // Whether the document shown now is one the client answered from an archive.
    bool ShowsArchiveDocument() const { return m_shown == Shown::ArchiveDocument; }
    // Whether the document shown now is a network document of url's origin, which could give
    // itself url's address while url loads.
    bool ShowsNetworkDocumentOf(const QUrl &url) const;

private:
    enum class Shown {
        Other,            // nothing yet, the engine's error page, or a page of a non-http origin
        NetworkDocument,  // a document of m_address's origin the client did not answer
        ArchiveDocument,  // a document the client answered from an archive
    };
    void committed(Shown shown, const QUrl &url);

    QUrl m_address;   // the main frame's address as the engine shows it
    QUrl m_inFlight;  // the main-frame navigation in flight, http/https form without fragment
    bool m_inFlightAnswered = false;
    bool m_archiveAgain = false;  // the navigation in flight asks again for the archive document shown
    Shown m_shown = Shown::Other;
    int m_generation = 0;
};

}  // namespace vennic
