#pragma once
// Which of a page's main-frame documents the client served from an archive, in the order the
// page created them (document_marker.h), each settled by the relay's report of its commit.
//
// A document on a guarded origin (archive_origin_trust.h) waits for that report: the relay says
// for each committed document whether it answered that very navigation from an archive
// (matched by the protocol's id of the navigation, never by address). The reports come in the
// order of the commits and the creations in the order of the page, so the n-th document waiting
// takes the first report after the last one taken that carries its address. A document whose
// report never comes (the relay stopped, or later documents took theirs) is not the client's.
// Documents elsewhere settle at once: under the archive schemes only the client answers, and on
// other origins the application judges by the origin alone.

#include <QUrl>

#include <cstdint>
#include <deque>

namespace vennic {

class MainFrameDocuments {
public:
    using Serial = uint64_t;
    enum class Standing { Waiting, Served, NotServed };

    // A document began at url; it is Newest() from now on.
    void Created(const QUrl &url);
    // The relay reports that a main-frame document committed at url, and whether it answered that
    // navigation from an archive.
    void Committed(const QUrl &url, bool servedFromArchive);
    // No more reports will come: what waits, and what begins on a guarded origin from now on, is
    // not the client's.
    void StopWaiting();
    // Settles the document as not the client's if it still waits.
    void GiveUp(Serial serial);

    // The newest document; 0 before the first.
    Serial Newest() const { return m_next - 1; }
    Standing StandingOf(Serial serial) const;
    QUrl UrlOf(Serial serial) const;

private:
    struct Document {
        Serial serial;
        QUrl url;
        Standing standing;
    };
    struct Commit {
        QUrl url;
        bool served;
    };
    void settle();
    const Document *find(Serial serial) const;

    std::deque<Document> m_documents;  // the newest ones, oldest first
    std::deque<Commit> m_commits;      // reports no document has taken yet
    Serial m_next = 1;
    bool m_reporting = true;
};

}  // namespace vennic
