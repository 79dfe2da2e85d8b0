#pragma once
// Tells, in the order of a page's own messages, that a new document began in its main frame.
//
// Page commands reach the client through the page's channel, which carries no word of the
// document that sent them, and the relay's report of a committed document comes by another way,
// later. A script in a world of the client's own, which no page script reaches, writes one
// console line as each main-frame document is created. Console lines and channel messages travel
// to the client in the order the page's frame sent them, so every command after that line comes
// from that document (or a later one), none from the document before. The line carries a secret
// of this process, so no page can write one.

#include <QString>
#include <QUrl>

class QWebEnginePage;

namespace vennic {

// Puts the marker script in page's documents (main frame only); call before its first load.
void InstallDocumentMarker(QWebEnginePage *page);

// Whether message is the marker's line; url then gets the new document's address.
bool IsDocumentMarker(const QString &message, QUrl *url);

}  // namespace vennic
