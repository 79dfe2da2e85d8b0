#pragma once
// The names of an archive's non-empty file entries, in lower case: what a request path must
// match (ignoring letter case) before it is worth reading the archive at all.

#include <QStringList>

#include <string>

namespace vennic {

// Empty for a missing or unreadable archive. Read afresh when the file's size or time
// changed since the last call for the same path, else answered from memory.
QStringList ArchiveEntryNames(const std::wstring &archivePath);

}  // namespace vennic
