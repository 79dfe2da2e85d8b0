/*
 * Creates folders and sets folders and files to owner-only permissions, leaving parents that
 * existed as they were.
 */
#include "platform/ownerfiles/ownerfiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QStringList>

namespace ownerfiles {

namespace {

constexpr QFileDevice::Permissions kOwnerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

}  // namespace

bool MakeFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    // The folders that are missing now, from the deepest up: they are ours to restrict.
    QStringList missing;
    // Has to run before mkpath, after which nothing is missing. With only /a there, /a/b/c
    // collects /a/b/c and /a/b. The root is its own parent, which ends the walk.
    for (QString folder = QDir::cleanPath(QDir(path).absolutePath()); !QFileInfo::exists(folder);) {
        missing << folder;
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    if (!QDir().mkpath(path))
        return false;
    // Added for the case that it existed already; a new folder is then listed twice, which changes
    // nothing.
    missing << path;
    for (const QString &folder : missing) {
        if (!QFile::setPermissions(folder, kOwnerFolder))
            qWarning().noquote() << "Folder left open to others, its permissions cannot be set:" << folder;
    }
    return true;
}

bool Restrict(QFileDevice &file)
{
    return file.setPermissions(kOwnerFile);
}

bool RestrictFile(const QString &path)
{
    return QFile::setPermissions(path, kOwnerFile);
}

}  // namespace ownerfiles
