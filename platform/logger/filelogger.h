#pragma once

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QObject>
#include <QString>

namespace logger {

enum class Level { Fatal, Error, Warning, Info, Debug };

// The level as it stands between brackets in a record: "FATAL", "ERROR", "WARN", "INFO", "DEBUG".
QString levelText(Level level);

// The client's log file: one line per record,
//   "<yyyy-MM-dd hh:mm:ss.zzz> [<thread id>] [<level>] <text> (<function>@<file>:<line>)",
// appended and flushed record by record. When the next record would take the file past the
// roll size, the file is rolled first: "<name>.1" is the newest rolled file, "<name>.2" the one
// before it, and so on up to the number of rolled files kept; older ones are deleted. With no
// rolled files kept the file simply starts anew. A roll costs the rolled files there are,
// whatever the number kept. Writing is safe from any thread. Only a regular file is written: a
// log path naming anything else (a named pipe) is refused with one line, records are dropped.
class FileLogger : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kDefaultRollSize = 204800;

    // The process's logger: created on the first call with the given parent (the application
    // object, so it goes with it); later calls return the existing one.
    static FileLogger *createInstance(QObject *parent);
    // The process's logger; null before createInstance and after its parent has destroyed it.
    static FileLogger *instance();
    // Writes one record through the process's logger; does nothing when there is none.
    static void log(Level level, const QString &text, const char *function, const char *file,
                    int line);

    // The log file of a day: cacheFolder + "/data/client-" + date as "yyyy-MM-dd" + ".log".
    static QString dailyLogFilePath(const QString &cacheFolder, const QDate &date);
    // The n-th rolled file of a log file (1 = newest): path + "." + n.
    static QString rolledFilePath(const QString &path, int number);
    // One record line, line end included. The file is written by its last path component.
    static QString formatRecord(const QDateTime &time, quintptr threadId, Level level,
                                const QString &text, const char *function, const char *file,
                                int line);

    explicit FileLogger(QObject *parent = nullptr);
    ~FileLogger() override;

    // Writes from now on to path (its folder is created when missing), rolled at rollSize
    // bytes with keptRolledFiles rolled files kept. False when the file cannot be opened;
    // records are then dropped until a later call succeeds.
    bool setLogFile(const QString &path, qint64 rollSize = kDefaultRollSize,
                    int keptRolledFiles = 0);
    QString logFile() const;
    // Opens the same file anew, its folder too, after someone removed them (the client's cache
    // clearing); records written meanwhile went to the removed file. False as setLogFile.
    bool reopen();

    void write(Level level, const QString &text, const char *function, const char *file,
               int line);

private:
    void rollLocked();

    mutable QMutex m_mutex;
    QFile m_file;
    QString m_path;
    qint64 m_rollSize = kDefaultRollSize;
    int m_keptRolledFiles = 0;
};

}  // namespace logger

// Records with the calling function, source file and line.
#define HALVOR_LOG(level, text) \
    ::logger::FileLogger::log((level), (text), __func__, __FILE__, __LINE__)
#define HALVOR_LOG_FATAL(text) HALVOR_LOG(::logger::Level::Fatal, text)
#define HALVOR_LOG_ERROR(text) HALVOR_LOG(::logger::Level::Error, text)
#define HALVOR_LOG_WARN(text) HALVOR_LOG(::logger::Level::Warning, text)
#define HALVOR_LOG_INFO(text) HALVOR_LOG(::logger::Level::Info, text)
#define HALVOR_LOG_DEBUG(text) HALVOR_LOG(::logger::Level::Debug, text)
