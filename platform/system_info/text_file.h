#pragma once

#include <QString>

namespace system_info {

// The whole content of a small system file decoded as UTF-8; the empty text when it cannot
// be read (missing, or readable only by root as most DMI serials are).
QString readTextFile(const QString &path);

}  // namespace system_info
