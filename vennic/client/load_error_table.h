#pragma once
// Load errors: Chromium's network error names and numbers, and the message the client shows.

#include <QHash>
#include <QString>

namespace vennic {

// Chromium's network error names without the "net::" prefix, each with its own number.
const QHash<QString, int> &NetErrorNumbers();

// The number of a Chromium network error name such as "ERR_NAME_NOT_RESOLVED" (the "net::"
// prefix is accepted); ERR_FAILED (-2) for a name not in the table.
int NetErrorCodeFromName(const QString &name);
// The message handed upward with a load error of that number.
QString LoadErrorMessage(int errorCode);

}  // namespace vennic
