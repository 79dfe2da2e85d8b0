#pragma once

#include <QString>

namespace system_info {

// The machine's physical memory in whole megabytes (MiB) from /proc/meminfo text: the
// "MemTotal:" line, given in kB. 0 when the line is missing or not a plain number.
qint64 totalMemoryMbFromMeminfo(const QString &meminfoText);

// The same, read from /proc/meminfo.
qint64 totalMemoryMb();

}  // namespace system_info
