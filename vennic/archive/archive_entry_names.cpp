#include "vennic/archive/archive_entry_names.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <minizip/unzip.h>

namespace vennic {
namespace {

struct Listing {
    qint64 size = -1;
    QDateTime modified;
    QStringList names;
};

QStringList readNames(const QString &path)
{
    QStringList names;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return names;
    for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
        unz_file_info64 info;
        char name[4096];
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            continue;
        if (info.uncompressed_size > 0)
            names << QString::fromUtf8(name).toLower();
    }
    unzClose(zip);
    return names;
}

}  // namespace

QStringList ArchiveEntryNames(const std::wstring &archivePath)
{
    static QHash<QString, Listing> listings;
    const QString path = QString::fromStdWString(archivePath);
    const QFileInfo file(path);
    Listing &listing = listings[path];
    if (listing.size != file.size() || listing.modified != file.lastModified()) {
        listing.size = file.size();
        listing.modified = file.lastModified();
        listing.names = file.isFile() ? readNames(path) : QStringList();
    }
    return listing.names;
}

}  // namespace vennic
