#pragma once
// Each archive's directory, kept in memory: which entries a request path may name (ignoring
// letter case) before it is worth reading the archive at all, and where each is recorded, so
// that reading one needs no search. The one place that reads archive directories; any
// thread may ask.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

namespace vennic {

// Where an entry's record sits in the archive's central directory.
struct ArchiveEntryPosition {
    uint64_t directoryOffset = 0;
    uint64_t index = 0;
};

// Whether the archive's directory lists entryName (letter case ignored) as an entry that
// ZipHandler can read (a non-empty file whose recorded sizes are possible, see
// ZipHandler::IsReadableRecord), and where it is recorded. False for a missing or unreadable
// archive. The password is not tried: that needs the entry's data. Answered from memory
// while the file is the one whose directory was read (same file, size, modification and
// change time: one stat); otherwise the directory is read afresh first.
bool FindArchiveEntry(const std::wstring &archivePath, const QString &entryName,
                      ArchiveEntryPosition *position = nullptr);

// The first path segments of the archive's readable entries, spelt as the archive spells
// them: a folder as "name/", a file at the top as "name". Sorted; empty for a missing or
// unreadable archive. Follows the file as FindArchiveEntry does.
QStringList ArchiveTopLevelNames(const std::wstring &archivePath);

}  // namespace vennic
