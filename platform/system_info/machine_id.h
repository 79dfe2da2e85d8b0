#pragma once

#include <QString>

namespace system_info {

// The machine's identity from /etc/machine-id text: its 32 lower-case hex digits; the empty
// text when the text holds anything else.
QString machineIdFromText(const QString &machineIdText);

// The same, read from /etc/machine-id. Never hand it out as it is: machine-id(5) asks for an
// application-specific hash of it instead.
QString machineId();

}  // namespace system_info
