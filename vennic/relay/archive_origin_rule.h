#pragma once
// Inside vennic (and the application, which says whom it trusts): documents of one origin script
// each other through window handles, frames and openers, so an origin that holds archive pages
// and that the application does not trust as a whole never shows a document the network served,
// in any frame or window. Same-origin script there can reach only the client's own documents.
//
// A navigation of such an origin that no archive answers is refused, unless the page's relay
// sees its answer first (main frames while interception runs): then an answer that becomes a
// download goes on, and one that would become a document is refused.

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

// Whether url (http/https form) is of an origin that may show only the client's own
// documents: a host mapped to an archive, served under its own address, not trusted whole.
bool ShowsOnlyClientDocuments(const QUrl &url);

// Whether a response the network gave to a document request may go on: one marked as an
// attachment becomes a download, and a type that runs no script (a file, an image, plain text)
// becomes a download or a document no script can use. headers are the protocol's [{name, value}]
// list.
bool AnswerRunsNoScript(const QJsonArray &headers);

// The Fetch.enable patterns that pause, once their answer has come, document requests of every
// mapped host's http and https origins (any port), except the default-port origins trusted whole.
QJsonArray DocumentAnswerPatterns();

}  // namespace vennic
