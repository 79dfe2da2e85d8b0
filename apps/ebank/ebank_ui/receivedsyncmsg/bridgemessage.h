#pragma once

#include "vennic/client/list_value.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <string>

namespace ebank_ui {

// The command of a page-call message name: a name starts with the call's request id (32
// letters) and "_". When the first "_" stands at index 32, the command is what follows it;
// otherwise the whole name is the command. Indices count characters, not bytes.
std::string CommandOfMessageName(const std::string &name);

// A message's argument list as compact JSON array text: strings as JSON strings, integers
// and doubles as numbers, booleans, unset positions as null.
std::wstring ArgumentListJson(const vennic::ListValue &args);

// Fills args with the elements of a reply array text, trailing commas allowed. Each element
// keeps its JSON type: null, boolean, integer (a number written without fraction or exponent
// that fits 32 signed bits), double (any other number) or string. Nested arrays and objects
// become null: an argument list holds no containers, and the page's side would show them as
// null anyway. False, with args untouched, when the text is not a JSON array.
bool ReplyArguments(const std::wstring &replyText, vennic::ListValue &args);

// The pages that may run page commands, each judged by its whole origin (scheme, host, port).
struct PageTrust {
    // A host name alone: that host's https pages on the default port. A full origin
    // ("http://127.0.0.1:8080"): the pages of exactly that origin, the only way to trust
    // another scheme or port.
    QStringList trustedHosts;
    // The e-banking origin, trusted exactly as given.
    QString ebankingOrigin;
    // Whether the client itself served the calling page's document from a built-in archive
    // (trusted at an http or https address on its default port).
    bool servedFromArchive = false;
};

// Whether the page at url may run page commands: a document the client served from an
// archive, an https page of a trusted host on the default port, or a page of the e-banking
// origin or of a full origin in trustedHosts. Hosts compare without regard to case.
bool IsTrustedPageUrl(const QString &url, const PageTrust &trust);

}  // namespace ebank_ui
