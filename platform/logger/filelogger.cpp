/*
 * Writes log records from several threads to one file meant for the user alone and rolls it by
 * size. The static log finds the shared instance and hands the record to write, which formats it,
 * rolls the file if the record would exceed the limit, and appends it. Path, limits and the open
 * file are shared under m_mutex. createInstance and then setLogFile have to come first; until then
 * records are dropped.
 */
#include "platform/logger/filelogger.h"

#include "platform/ownerfiles/ownerfiles.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace logger {
namespace {

// The log tells what the user did at the bank: theirs alone, also a file an older version left.
// Only a regular file is written, opened without waiting: a named pipe at the path would hold
// every thread that logs until someone read it.
bool openOwnerOnly(QFile &file, const QString &path)
{
    // The mode applies only when this call creates the file, hence the Restrict below for one that
    // was already there.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC,
                          0600);
    // The test runs on the open descriptor, not the path, so what was checked is what gets
    // written.
    struct stat info;
    const bool regular = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // ENXIO: a named pipe that nobody reads.
    if (!regular && (fd >= 0 || errno == ENXIO))
        qWarning().noquote() << QStringLiteral("Log file is no regular file, nothing is logged: %1").arg(path);
    if (!regular || !file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ownerfiles::Restrict(file);
    return true;
}

// The numbers n of the rolled files "<path>.<n>" there are, highest first.
std::vector<int> rolledNumbers(const QString &path)
{
    const QFileInfo log(path);
    const QString prefix = log.fileName() + QLatin1Char('.');
    std::vector<int> numbers;
    const QStringList names =
        QDir(log.absolutePath()).entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::System | QDir::Hidden);
    for (const QString &name : names) {
        const QString suffix = name.mid(prefix.size());
        bool isNumber = false;
        const int n = suffix.toInt(&isNumber, 10);
        // Suffixes such as "01" or "+1" also parse as 1, but rolledFilePath would then name a
        // different file, so only the plain spelling counts.
        if (isNumber && n >= 1 && suffix == QString::number(n))
            numbers.push_back(n);
    }
    std::sort(numbers.rbegin(), numbers.rend());
    return numbers;
}

QMutex g_instanceMutex;
// Turns null by itself when the logger is deleted, so the next createInstance makes a new one.
QPointer<FileLogger> g_instance;

}  // namespace

QString levelText(Level level)
{
    switch (level) {
    case Level::Fatal:
        return QStringLiteral("FATAL");
    case Level::Error:
        return QStringLiteral("ERROR");
    case Level::Warning:
        return QStringLiteral("WARN");
    case Level::Info:
        return QStringLiteral("INFO");
    case Level::Debug:
        return QStringLiteral("DEBUG");
    }
    return QStringLiteral("INFO");
}

FileLogger *FileLogger::createInstance(QObject *parent)
{
    QMutexLocker lock(&g_instanceMutex);
    if (!g_instance)
        g_instance = new FileLogger(parent);
    return g_instance;
}

FileLogger *FileLogger::instance()
{
    QMutexLocker lock(&g_instanceMutex);
    return g_instance;
}

void FileLogger::log(Level level, const QString &text, const char *function, const char *file,
                     int line)
{
    if (FileLogger *logger = instance())
        logger->write(level, text, function, file, line);
}

// The date is fixed when the path is made: write keeps to the path last set, so a new day needs
// another setLogFile.
QString FileLogger::dailyLogFilePath(const QString &cacheFolder, const QDate &date)
{
    return cacheFolder + QStringLiteral("/data/client-") + date.toString(QStringLiteral("yyyy-MM-dd"))
           + QStringLiteral(".log");
}

QString FileLogger::rolledFilePath(const QString &path, int number)
{
    return path + QLatin1Char('.') + QString::number(number);
}

QString FileLogger::formatRecord(const QDateTime &time, quintptr threadId, Level level,
                                 const QString &text, const char *function, const char *file,
                                 int line)
{
    const QString fileName = file ? QFileInfo(QString::fromUtf8(file)).fileName() : QString();
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + QStringLiteral(" [0x")
           + QString::number(threadId, 16) + QStringLiteral("] [") + levelText(level)
           + QStringLiteral("] ") + text + QStringLiteral(" (")
           + QString::fromUtf8(function ? function : "") + QLatin1Char('@') + fileName
           + QLatin1Char(':') + QString::number(line) + QStringLiteral(")\n");
}

FileLogger::FileLogger(QObject *parent) : QObject(parent) {}

FileLogger::~FileLogger()
{
    QMutexLocker lock(&m_mutex);
    m_file.close();
}

bool FileLogger::setLogFile(const QString &path, qint64 rollSize, int keptRolledFiles)
{
    QMutexLocker lock(&m_mutex);
    m_file.close();
    m_path = path;
    // Zero or less selects the default size, while a negative count of kept files becomes 0, which
    // keeps none.
    m_rollSize = rollSize > 0 ? rollSize : kDefaultRollSize;
    m_keptRolledFiles = qMax(0, keptRolledFiles);
    ownerfiles::MakeFolder(QFileInfo(path).absolutePath());
    return openOwnerOnly(m_file, m_path);
}

// Gets logging going again with the same path and limits, for instance after the file was deleted
// or moved away.
bool FileLogger::reopen()
{
    QMutexLocker lock(&m_mutex);
    if (m_path.isEmpty())
        return false;
    m_file.close();
    ownerfiles::MakeFolder(QFileInfo(m_path).absolutePath());
    return openOwnerOnly(m_file, m_path);
}

QString FileLogger::logFile() const
{
    QMutexLocker lock(&m_mutex);
    return m_path;
}

void FileLogger::write(Level level, const QString &text, const char *function, const char *file,
                       int line)
{
    // Formatted before the lock, so other threads wait less; the time is that of the call, and
    // lines may stand slightly out of time order. As UTF-8, its size is in bytes like the limit.
    const QByteArray record =
        formatRecord(QDateTime::currentDateTime(),
                     reinterpret_cast<quintptr>(QThread::currentThreadId()), level, text,
                     function, file, line)
            .toUtf8();
    QMutexLocker lock(&m_mutex);
    if (!m_file.isOpen())
        return;
    // With a limit of 100, a 90-byte file takes 10 more bytes but rolls for 11. An empty file is
    // not rolled, so a record larger than the limit is written whole.
    if (m_file.size() > 0 && m_file.size() + record.size() > m_rollSize)
        rollLocked();
    if (!m_file.isOpen())
        return;
    m_file.write(record);
    m_file.flush();
}

// Call with m_mutex held, as write does.
void FileLogger::rollLocked()
{
    m_file.close();
    // Only the rolled files there are move, never every number up to the count kept: the count
    // may be any number, and every thread that logs waits for the roll.
    for (int n : rolledNumbers(m_path)) {
        // Highest first matters, as QFile::rename does not replace an existing file. With 3 kept,
        // .3 is removed, .2 becomes .3 and .1 becomes .2, which frees .1 for the current log.
        if (n >= m_keptRolledFiles)
            QFile::remove(rolledFilePath(m_path, n));
        else
            QFile::rename(rolledFilePath(m_path, n), rolledFilePath(m_path, n + 1));
    }
    if (m_keptRolledFiles == 0)
        QFile::remove(m_path);
    else
        QFile::rename(m_path, rolledFilePath(m_path, 1));
    openOwnerOnly(m_file, m_path);
}

}  // namespace logger
