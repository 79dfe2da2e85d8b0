#pragma once
// The client's own folders (the cache folder and everything in it) and files (settings, the
// browser configuration, stores, the download record, logs) hold the user's token, passwords
// and traces of their banking: nobody but the user may list or read them, whatever the umask.

#include <QString>

class QFileDevice;

namespace ownerfiles {

// Creates the folder with its missing parents. Every folder created here, and the folder
// itself when it was there already, is made owner-only (0700); parents that existed keep their
// permissions. True when the folder exists afterwards (a folder whose permissions cannot be
// set, on a file system without them, is logged and still used).
bool MakeFolder(const QString &path);

// Makes an open file (or, for a QSaveFile, the file it will put in place) owner read and
// write only (0600).
bool Restrict(QFileDevice &file);
// The same for the file at path.
bool RestrictFile(const QString &path);

}  // namespace ownerfiles
