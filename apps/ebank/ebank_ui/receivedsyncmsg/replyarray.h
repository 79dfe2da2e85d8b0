#pragma once

#include <QList>
#include <QVariant>

#include <string>

namespace ebank_ui {

// The reply array of a page command: the JSON array of the command's values in Qt's
// indented form (one element per line, four spaces, a final line break), one wchar_t per
// character. A text becomes a JSON string, a boolean a JSON boolean, a number a JSON number.
std::wstring ReplyArrayText(const QList<QVariant> &values);

// The arguments of a page command from their JSON array text, as Qt converts a JSON array:
// texts, numbers, booleans, null (an empty text, false and 0), objects and arrays as nested
// maps and lists.
// When the text is not a JSON array, writes one debug line and answers false.
bool ParseCommandArguments(const std::wstring &argsJson, QList<QVariant> &args);

}  // namespace ebank_ui
