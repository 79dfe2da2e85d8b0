// Files and folders: checks, reading, writing, removal.
#include "apps/ebank/services/pubfunc/pubfunc.h"
#include "platform/ownerfiles/ownerfiles.h"

#include "apps/ebank/services/config/datapaths.h"
#include "apps/ebank/services/wholefile/limitedfile.h"
#include "apps/ebank/services/wholefile/wholefile.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

QString pubFunc::MD5Check(const QString &filePath)
{
    QFile file;
    const LimitedFile opened = OpenLimitedFile(file, filePath, m_downloadMaxBytes);
    if (opened != LimitedFile::Opened) {
        if (opened != LimitedFile::Refused)
            qDebug().noquote() << QStringLiteral("Failed to open ") + filePath;
        return QString();
    }
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(&file);
    return QString::fromLatin1(md5.result().toHex());
}

bool pubFunc::PathExist(const QString &path)
{
    return QFileInfo::exists(path);
}

bool pubFunc::deleteDirectory(const QString &path)
{
    if (path.isEmpty())
        return false;
    // Without a trailing "/" or "/.", which would make the file system resolve a link.
    const QFileInfo target(QDir::cleanPath(path));
    // A link is never followed, not even as the folder asked for: what it points to may lie
    // anywhere.
    if (target.isSymLink() || !target.isDir())
        return true;

    QDir dir(target.filePath());
    // Hidden entries and links whose target is missing are not listed; a folder holding them
    // stays, and the result says so.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || !entry.isDir())
            QFile::remove(entry.absoluteFilePath());   // a link itself, never its target
        else
            deleteDirectory(entry.absoluteFilePath());
    }
    // Only the folder asked for goes; its parents are not ours to remove.
    return QDir().rmdir(target.absoluteFilePath());
}

bool pubFunc::createDirectory(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isDir())
        return false;
    return ownerfiles::MakeFolder(path);
}

void pubFunc::writeToFile(const QString &path, const QString &text)
{
    WriteWholeFile(path, text.toUtf8());
}

void pubFunc::qReadFile(const QString &path, QString &text)
{
    QByteArray bytes;
    if (ReadLimitedFile(path, kMaxTextFileBytes, bytes, QIODevice::ReadOnly | QIODevice::Text) == LimitedFile::Opened)
        text += QString::fromUtf8(bytes);
}

void pubFunc::qDeleteFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isDir())
        QFile::remove(path);
}

std::string pubFunc::GetCrashFilePath()
{
    return QString(DataPaths::storeFolder() + QLatin1Char('/')).toStdString();
}
