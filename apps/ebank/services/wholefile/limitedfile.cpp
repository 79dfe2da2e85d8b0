/*
 * Opens and reads files only after checking the opened descriptor: the path becomes a descriptor,
 * fstat must show a regular file within the byte limit, and only then does a QFile take it over.
 * The functions that open and read log a refusal themselves, while the one that prepares a path
 * for a library uses the silent check, so that its single line can also tell whether the rename
 * worked. Missing and unreadable files are not logged.
 */
#include "apps/ebank/services/wholefile/limitedfile.h"

#include <QDebug>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens without logging; why the file was refused goes to refusal.
LimitedFile openChecked(QFile &file, const QString &path, qint64 maxBytes, QIODevice::OpenMode mode,
                        QString &refusal)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return LimitedFile::Missing;
    // O_NONBLOCK: opening a named pipe for reading would otherwise wait for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // ENOTDIR means a parent in the path is not a folder, so the file cannot exist either.
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? LimitedFile::Missing : LimitedFile::Unreadable;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        refusal = QStringLiteral("not a regular file");
    else if (info.st_size > maxBytes)
        refusal = QStringLiteral("over %1 bytes").arg(maxBytes);
    // The text doubles as the verdict, so callers must pass it in empty.
    if (!refusal.isEmpty()) {
        ::close(fd);
        return LimitedFile::Refused;
    }
    // On success the QFile owns the descriptor; on failure it is still ours to close.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return LimitedFile::Unreadable;
    }
    return LimitedFile::Opened;
}

void logRefusal(const QString &path, const QString &refusal)
{
    qWarning().noquote() << QStringLiteral("File not read, taken as missing: %1 (%2)").arg(path, refusal);
}

}  // namespace

LimitedFile OpenLimitedFile(QFile &file, const QString &path, qint64 maxBytes, QIODevice::OpenMode mode)
{
    QString refusal;
    const LimitedFile result = openChecked(file, path, maxBytes, mode, refusal);
    if (result == LimitedFile::Refused)
        logRefusal(path, refusal);
    return result;
}

LimitedFile ReadLimitedFile(const QString &path, qint64 maxBytes, QByteArray &bytes, QIODevice::OpenMode mode)
{
    bytes.clear();
    QFile file;
    const LimitedFile result = OpenLimitedFile(file, path, maxBytes, mode);
    if (result != LimitedFile::Opened)
        return result;
    // Read by length: the file may have grown since it was checked.
    bytes = file.read(maxBytes + 1);
    // With a limit of 1000, up to 1001 bytes are read: 1000 are accepted, 1001 prove the file too
    // long.
    if (bytes.size() > maxBytes) {
        bytes.clear();
        logRefusal(path, QStringLiteral("over %1 bytes").arg(maxBytes));
        return LimitedFile::Refused;
    }
    return LimitedFile::Opened;
}

bool PrepareLimitedFile(const QString &path, qint64 maxBytes)
{
    QFile probe;
    QString refusal;
    if (openChecked(probe, path, maxBytes, QIODevice::ReadOnly, refusal) != LimitedFile::Refused)
        return true;
    const QString aside = path + QStringLiteral(".refused");
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0) {
        qWarning().noquote() << QStringLiteral("File not read, set aside as %1: %2 (%3)").arg(aside, path, refusal);
        return true;
    }
    // errno is read before the logging, which could overwrite it.
    const QString reason = qt_error_string(errno);
    qWarning().noquote() << QStringLiteral("File not read, and it cannot be set aside (%1): %2 (%3)")
                                .arg(reason, path, refusal);
    return false;
}
