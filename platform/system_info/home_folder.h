#pragma once

#include <QString>

namespace system_info {

// The user's home folder: $HOME when set and non-empty, else the password database entry of
// the current user; never with a trailing "/".
QString homeFolder();

}  // namespace system_info
