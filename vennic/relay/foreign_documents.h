#pragma once
// The second line of the guarded origins' rule (archive_origin_trust.h): it holds should a
// document the network served stand on a guarded origin after all.
//
// Each page's relay reports every document that commits in the frames it sees. One on a guarded
// origin that the client neither served from an archive nor wrote itself is foreign: while it
// stands (until its frame shows another document, goes, or its page closes), no page of that
// origin counts as the client's, in any window, and one log line says so when it comes.

#include <QString>
#include <QUrl>

namespace vennic {

class ForeignDocuments {
public:
    // A document committed in frame frameId of page at url, with the origin the engine gave it
    // (securityOrigin, as the protocol writes it); clientsOwn when the client served or wrote it.
    // A new main-frame document takes the page's sub-frames' documents with the old one.
    static void Committed(const void *page, const QString &frameId, bool mainFrame, const QUrl &url,
                          const QString &securityOrigin, bool clientsOwn);
    static void Detached(const void *page, const QString &frameId);
    static void PageGone(const void *page);

    // Whether a foreign document stands on url's origin.
    static bool StandsOn(const QUrl &url);
};

}  // namespace vennic
