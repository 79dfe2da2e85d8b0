#pragma once
// What becomes of the network's answer to a document request on a guarded origin
// (archive_origin_trust.h). Only the status decides whether anything of it goes on: a redirect
// the engine follows, to an address the client writes itself. The headers only choose between
// fetching a file again as a download and the refusal page, so a wrong guess there costs a
// download or a refusal, never a shown document.

#include <QJsonArray>
#include <QUrl>

namespace vennic {

struct DocumentAnswer {
    enum class Kind {
        Redirect,  // goes on as a redirect to location, without the answer's body
        Download,  // refused; the address is fetched again as a download
        Refuse,    // refused; the refusal page shows
    };
    Kind kind = Kind::Refuse;
    QUrl location;
};

// requestUrl: the address asked for; headers: the protocol's [{name, value}] list.
DocumentAnswer DecideDocumentAnswer(const QUrl &requestUrl, int status, const QJsonArray &headers);

// The headers of the client's own redirect answer: the network's, without those of its body and
// with Location set to location.
QJsonArray RedirectHeaders(const QJsonArray &headers, const QUrl &location);

}  // namespace vennic
