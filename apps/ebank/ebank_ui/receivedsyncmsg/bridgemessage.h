#pragma once

#include "vennic/client/list_value.h"

#include <QString>
#include <QStringList>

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

// Whether the page at url may run page commands: an http or https address whose host is one
// of trustedHosts (compared without regard to case).
bool IsTrustedPageUrl(const QString &url, const QStringList &trustedHosts);

}  // namespace ebank_ui
