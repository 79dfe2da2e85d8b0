#include "platform/logger/filelogger.h"

#include "platform/ownerfiles/ownerfiles.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>

namespace logger {
namespace {

// The log tells what the user did at the bank: theirs alone, also a file an older version left.
bool openOwnerOnly(QFile &file)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    ownerfiles::Restrict(file);
    return true;
}

QMutex g_instanceMutex;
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
    m_rollSize = rollSize > 0 ? rollSize : kDefaultRollSize;
    m_keptRolledFiles = qMax(0, keptRolledFiles);
    ownerfiles::MakeFolder(QFileInfo(path).absolutePath());
    m_file.setFileName(path);
    return openOwnerOnly(m_file);
}

bool FileLogger::reopen()
{
    QMutexLocker lock(&m_mutex);
    if (m_path.isEmpty())
        return false;
    m_file.close();
    ownerfiles::MakeFolder(QFileInfo(m_path).absolutePath());
    return openOwnerOnly(m_file);
}

QString FileLogger::logFile() const
{
    QMutexLocker lock(&m_mutex);
    return m_path;
}

void FileLogger::write(Level level, const QString &text, const char *function, const char *file,
                       int line)
{
    const QByteArray record =
        formatRecord(QDateTime::currentDateTime(),
                     reinterpret_cast<quintptr>(QThread::currentThreadId()), level, text,
                     function, file, line)
            .toUtf8();
    QMutexLocker lock(&m_mutex);
    if (!m_file.isOpen())
        return;
    if (m_file.size() > 0 && m_file.size() + record.size() > m_rollSize)
        rollLocked();
    if (!m_file.isOpen())
        return;
    m_file.write(record);
    m_file.flush();
}

void FileLogger::rollLocked()
{
    m_file.close();
    if (m_keptRolledFiles == 0) {
        QFile::remove(m_path);
    } else {
        QFile::remove(rolledFilePath(m_path, m_keptRolledFiles));
        for (int n = m_keptRolledFiles - 1; n >= 1; --n)
            QFile::rename(rolledFilePath(m_path, n), rolledFilePath(m_path, n + 1));
        QFile::rename(m_path, rolledFilePath(m_path, 1));
    }
    m_file.setFileName(m_path);
    openOwnerOnly(m_file);
}

}  // namespace logger
