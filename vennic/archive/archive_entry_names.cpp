#include "vennic/archive/archive_entry_names.h"

#include "vennic/archive/archive_file_io.h"
#include "vennic/archive/zip_handler.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <sys/stat.h>

#include <memory>

namespace vennic {
namespace {

struct Record {
    ArchiveEntryPosition position;
    bool readable = false;
};

// What tells one version of a file from another without reading it: a replaced archive
// (written beside and renamed into place) is another file; one rewritten in place has
// another size or time.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileStamp of(const QString &path)
    {
        FileStamp stamp;
        struct stat info;
        if (::stat(QFile::encodeName(path).constData(), &info) != 0)
            return stamp;
        stamp = {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
        return stamp;
    }
    bool operator==(const FileStamp &o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size
               && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec
               && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

// One archive's directory as read at one version of the file.
struct Directory {
    FileStamp stamp;
    // By lower-case name; the first record of a name wins, as the archive reader's search
    // finds it first.
    QHash<QString, Record> records;
    QStringList topLevel;
};

std::shared_ptr<const Directory> readDirectory(const QString &path, const FileStamp &stamp)
{
    auto directory = std::make_shared<Directory>();
    directory->stamp = stamp;
    unzFile zip = stamp.exists ? OpenArchive(path) : nullptr;
    if (!zip) {
        if (stamp.exists)
            qWarning("archive %s is not a readable zip archive: its hosts' pages go to the network",
                     qPrintable(path));
        return directory;
    }
    QSet<QString> topLevel;
    for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
        unz_file_info64 info;
        char name[4096];
        unz64_file_pos position;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK
            || unzGetFilePos64(zip, &position) != UNZ_OK)
            continue;
        const QString key = QString::fromUtf8(name).toLower();
        if (directory->records.contains(key))
            continue;
        Record &record = directory->records[key];
        record.position = {position.pos_in_zip_directory, position.num_of_file};
        record.readable = ZipHandler::IsReadableRecord(int64_t(info.uncompressed_size), int64_t(info.compressed_size),
                                                       int(info.compression_method), (info.flag & 0x1) != 0);
        if (record.readable) {
            const QString spelt = QString::fromUtf8(name);
            const int slash = spelt.indexOf(QLatin1Char('/'));
            topLevel.insert(slash < 0 ? spelt : spelt.left(slash + 1));
        }
    }
    unzClose(zip);
    directory->topLevel = QStringList(topLevel.begin(), topLevel.end());
    directory->topLevel.sort();
    return directory;
}

// The directory of the archive at path, read again when the file changed.
// It is read outside the lock, so a reader on another thread never holds up the others.
std::shared_ptr<const Directory> directoryOf(const std::wstring &archivePath)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const Directory>> directories;
    const QString path = QString::fromStdWString(archivePath);
    const FileStamp stamp = FileStamp::of(path);
    {
        QMutexLocker lock(&mutex);
        const auto known = directories.value(path);
        if (known && known->stamp == stamp)
            return known;
    }
    auto fresh = readDirectory(path, stamp);
    QMutexLocker lock(&mutex);
    directories.insert(path, fresh);
    return fresh;
}

}  // namespace

bool FindArchiveEntry(const std::wstring &archivePath, const QString &entryName, ArchiveEntryPosition *position)
{
    const auto directory = directoryOf(archivePath);
    const auto found = directory->records.constFind(entryName.toLower());
    if (found == directory->records.constEnd() || !found->readable)
        return false;
    if (position)
        *position = found->position;
    return true;
}

QStringList ArchiveTopLevelNames(const std::wstring &archivePath)
{
    return directoryOf(archivePath)->topLevel;
}

}  // namespace vennic
