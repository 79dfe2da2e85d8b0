#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QFile;

// The files of the client's own folders are read only when they are regular files of a bounded
// size. A named pipe would hold the reading thread (at start, the main thread) until someone
// writes into it, and a device or a huge file would cost the client its time and memory. Such a
// file is refused with one log line, and its reader goes on as if the file were missing.
//
// Files are opened without waiting and checked on the opened descriptor, so what is read is
// what was checked.

enum class LimitedFile {
    Opened,      // opened (or read) within its limit
    Missing,     // there is no such file
    Unreadable,  // it is there but cannot be opened, for want of permission for example
    Refused,     // not a regular file, or larger than its limit; logged
};

// Opens path into file, which must not be open yet, for reading with mode (ReadOnly, with Text
// if wanted). The file has no name afterwards; it closes the descriptor when it closes.
LimitedFile OpenLimitedFile(QFile &file, const QString &path, qint64 maxBytes,
                            QIODevice::OpenMode mode = QIODevice::ReadOnly);

// The whole file into bytes, which stay empty unless it was Opened. A file that grows past
// maxBytes while it is read is refused too.
LimitedFile ReadLimitedFile(const QString &path, qint64 maxBytes, QByteArray &bytes,
                            QIODevice::OpenMode mode = QIODevice::ReadOnly);

// For a file that a library opens by its name, QSettings for one: true when the library may
// open the path, because it is missing, unreadable (the library's open fails at once) or a
// regular file within maxBytes. A refused file is renamed to path + ".refused", replacing an
// earlier one, so that the library starts afresh; false when it cannot be renamed.
bool PrepareLimitedFile(const QString &path, qint64 maxBytes);
