#pragma once
// Inside vennic/archive only: the zip reader reads archive files through a window of the file
// held in memory. Its many small reads (the search backwards for the end of the directory at
// every opening, one read per directory record, a record and a header per entry) then cost
// one system call per window instead of a seek and a read each.

#include <QString>

#include <minizip/unzip.h>

namespace vennic {

// The archive at path opened for reading with the zip reader; null when it cannot be opened
// or is no zip archive.
unzFile OpenArchive(const QString &path);

}  // namespace vennic
