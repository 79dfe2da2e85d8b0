#pragma once

#include <QString>

namespace processlist {

// The number of running processes named name: a process counts when its kernel name (as
// /proc/<pid>/comm has it, at most 15 bytes) or the file name of the program it was started
// as (argv[0] without its folder) equals name exactly. The name is compared as text, never
// run or matched as a pattern. procRoot is the proc file system's mount point.
int countProcessesNamed(const QString &name, const QString &procRoot = QStringLiteral("/proc"));

// The number of running processes whose command line (its arguments joined by blanks, as
// /proc/<pid>/cmdline has them) contains text anywhere, compared as text. A process without a
// command line (a kernel thread) never counts; nor does anything for an empty text.
int countProcessesWhoseCommandLineContains(const QString &text, const QString &procRoot = QStringLiteral("/proc"));

}  // namespace processlist
