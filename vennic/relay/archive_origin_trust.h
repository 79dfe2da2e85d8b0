#pragma once
// What an archive host's origin may show, and the two lines that hold it.
//
// Documents of one origin script each other (window handles, frames, openers, named windows).
// The client's archive pages run page commands, so an origin that holds archive pages and that
// the application does not trust as a whole ("guarded" below) shows only the client's own
// documents, in every frame and window, whatever address form leads there (letter case, port,
// userinfo, a trailing dot).
//
// First line: no document the network served stands on a guarded origin.
//   - A window's document answer there pauses in the page's relay, by host (ArchiveInterception,
//     DocumentAnswerPatterns), and goes on only as a redirect the engine follows, which the
//     client writes itself; anything else is refused: a file the person asked for is fetched
//     again through the engine's download path, the rest shows the refusal page
//     (DecideDocumentAnswer in document_answer.h, refusal_page.h). Nothing an answer says of
//     itself decides whether it is shown.
//   - Frames, and windows whose relay does not run, are refused before their request leaves,
//     since nothing sees their answer first (RefusesNetworkDocument in navigation_refusal.h).
// Second line, which holds if the first is wrong: the relay hears of every document that
//   commits in its page's frames; while a document the client did not serve stands on a
//   guarded origin, no page of that origin counts as the client's, so none runs a command
//   (ForeignDocuments in foreign_documents.h).
// Which document a page command comes from is known exactly: the relay records each document it
// answered by the protocol's id of that navigation, and each page command belongs to the main
// frame's document created last before it, in the order the page sends (MainFrameDocuments in
// main_frame_documents.h, DocumentMarker in document_marker.h).

#include <QJsonArray>
#include <QUrl>

#include <functional>

namespace vennic {

// The log line of each refused navigation.
constexpr char kNetworkDocumentRefused[] = "A document the network served on an archive host's origin was refused";

// Whether the application trusts url's whole origin (its own rules: the bank's https hosts and
// the origins its settings name). Unset, no origin is.
void SetWholeOriginTrust(std::function<bool(const QUrl &url)> trusted);
bool IsWholeOriginTrusted(const QUrl &url);

// url's host as the archive map would name it: lower case, without a trailing dot.
QString ArchiveHostOf(const QUrl &url);

// Whether url (http/https form) is of a guarded origin: its host, in any letter case and with or
// without a trailing dot, is mapped to an archive served under its own address, and the
// application does not trust the origin whole.
bool ShowsOnlyClientDocuments(const QUrl &url);

// The Fetch.enable patterns that pause, once their answer has come, the document requests of
// every mapped host, whatever the address spells around the host; the relay decides on the
// parsed address. https on the default port is left out where that origin is trusted whole.
QJsonArray DocumentAnswerPatterns();

namespace testing {
// Tests only: with false, the first line lets every network document through, so that tests
// show what the second line holds alone.
void SetNetworkDocumentRefusal(bool on);
}  // namespace testing
// Whether the first line refuses network documents (always, outside tests).
bool RefusesNetworkDocuments();

}  // namespace vennic
