/*
 * Checks the logger against real files in temporary folders: records go in through a FileLogger,
 * are read back with readLines and taken apart by kRecord. The roll tests write numbered or padded
 * records past the roll size, then look at which files are left and what they hold. The logger
 * from createInstance is shared by the whole process, so the macro test needs a start without one
 * and destroys the one it made. The other tests use loggers of their own on the stack.
 */
#include "platform/logger/filelogger.h"
#include "testsupport/log_capture.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

// The tests read the groups by number: 1 time, 2 thread id, 3 level, 4 text, 5 function, 6 file, 7
// line; a group added in between shifts them. The text group is greedy, so parentheses in the text
// stay there and the last pair is taken as the source. Group 6 would accept slashes too, so only
// comparing its value shows that the folders were cut off.
const QRegularExpression kRecord(QStringLiteral(
    R"(^(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}) \[(0x[0-9a-f]+)\] \[(FATAL|ERROR|WARN|INFO|DEBUG)\] (.*) \(([^@()]*)@([^:()]*):(\d+)\)$)"));

// Splitting "a\nb\n" gives "a", "b" and an empty piece, which is dropped so that the size counts
// records. A file that cannot be opened gives the same empty list as an empty one; where the
// difference matters, the caller checks that the file exists.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

TEST(FileLoggerTest, RecordHasTimeThreadLevelTextAndSource)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/data/client.log");  // folder made on demand
    logger::FileLogger log;
    ASSERT_TRUE(log.setLogFile(path));

    log.write(logger::Level::Info, QStringLiteral("MainWindow Show"), "EBankViewImpl",
              "/src/apps/ebank/ebank_ui/app/ebank_view_impl.cpp", 102);
    log.write(logger::Level::Warning, QStringLiteral("中文 text"), "f", "g.cpp", 7);

    // The logger still has the file open here, so both records are found only because each is
    // flushed as it is written.
    const QStringList lines = readLines(path);
    ASSERT_EQ(lines.size(), 2);
    const QRegularExpressionMatch first = kRecord.match(lines[0]);
    ASSERT_TRUE(first.hasMatch()) << lines[0].toStdString();
    // The pattern checks just the number of digits; parsing also refuses impossible values such as
    // month 13.
    EXPECT_TRUE(QDateTime::fromString(first.captured(1), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
                    .isValid());
    EXPECT_EQ(first.captured(2),
              QStringLiteral("0x")
                  + QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()), 16));
    EXPECT_EQ(first.captured(3), QStringLiteral("INFO"));
    EXPECT_EQ(first.captured(4), QStringLiteral("MainWindow Show"));
    EXPECT_EQ(first.captured(5), QStringLiteral("EBankViewImpl"));
    EXPECT_EQ(first.captured(6), QStringLiteral("ebank_view_impl.cpp"));
    EXPECT_EQ(first.captured(7), QStringLiteral("102"));

    // Shows that Warning is written as WARN and that text outside ASCII survives the way into the
    // file and back as UTF-8.
    const QRegularExpressionMatch second = kRecord.match(lines[1]);
    ASSERT_TRUE(second.hasMatch());
    EXPECT_EQ(second.captured(3), QStringLiteral("WARN"));
    EXPECT_EQ(second.captured(4), QStringLiteral("中文 text"));
}

TEST(FileLoggerTest, FormatRecordIsExact)
{
    // Small values throughout, so that missing zero padding would show: 6 milliseconds must come
    // out as ".006".
    const QDateTime time(QDate(2026, 1, 2), QTime(3, 4, 5, 6));
    EXPECT_EQ(logger::FileLogger::formatRecord(time, 0xabc, logger::Level::Error,
                                               QStringLiteral("boom"), "run", "dir/x.cpp", 9),
              QStringLiteral("2026-01-02 03:04:05.006 [0xabc] [ERROR] boom (run@x.cpp:9)\n"));
}

TEST(FileLoggerTest, MacroRecordsCallerAndGoesNowhereWithoutInstance)
{
    // Without the process's logger a record is dropped quietly.
    ASSERT_EQ(logger::FileLogger::instance(), nullptr);
    HALVOR_LOG_INFO(QStringLiteral("dropped"));

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/m.log");
    auto parent = std::make_unique<QObject>();
    logger::FileLogger *log = logger::FileLogger::createInstance(parent.get());
    // The second call's parent is ignored: the logger stays a child of `parent`, or the reset
    // below would not destroy it.
    EXPECT_EQ(logger::FileLogger::createInstance(nullptr), log);
    EXPECT_EQ(logger::FileLogger::instance(), log);
    ASSERT_TRUE(log->setLogFile(path));
    // Must stay directly above the macro call: the record carries the line where the macro
    // expands, and a line put in between would break the last comparison.
    const int line = __LINE__ + 1;
    HALVOR_LOG_ERROR(QStringLiteral("through the macro"));

    const QStringList lines = readLines(path);
    ASSERT_EQ(lines.size(), 1);
    const QRegularExpressionMatch m = kRecord.match(lines[0]);
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(m.captured(3), QStringLiteral("ERROR"));
    // GoogleTest puts the body of a TEST into a method of this name, which is what __func__ gives
    // here.
    EXPECT_EQ(m.captured(5), QStringLiteral("TestBody"));
    EXPECT_EQ(m.captured(6), QStringLiteral("filelogger_test.cpp"));
    EXPECT_EQ(m.captured(7).toInt(), line);

    parent.reset();  // the logger goes with its parent
    EXPECT_EQ(logger::FileLogger::instance(), nullptr);
}

TEST(FileLoggerTest, DailyFileNameInCacheFolder)
{
    EXPECT_EQ(logger::FileLogger::dailyLogFilePath(QStringLiteral("/home/u/.cache/halvor/DorvanClient"),
                                                   QDate(2026, 3, 9)),
              QStringLiteral("/home/u/.cache/halvor/DorvanClient/data/client-2026-03-09.log"));
    EXPECT_EQ(logger::FileLogger::rolledFilePath(QStringLiteral("/a/client-2026-03-09.log"), 2),
              QStringLiteral("/a/client-2026-03-09.log.2"));
}

// Writes numbered records of about 100 bytes until about `bytes` have been written.
int writeNumbered(logger::FileLogger &log, qint64 bytes)
{
    const QString padding(60, QLatin1Char('x'));
    int n = 0;
    // Each record is counted as 100 bytes, so 2500 gives 25 records, numbered from 0. With its 68
    // characters of text a record comes to at least 118 bytes, so no less than `bytes` is really
    // written.
    for (qint64 written = 0; written < bytes; written += 100, ++n)
        log.write(logger::Level::Info,
                  QStringLiteral("#%1 ").arg(n, 6, 10, QLatin1Char('0')) + padding, "f", "a.cpp", 1);
    return n;
}

// Reads back the six digits written by writeNumbered: "#000042 " gives 42. Without a '#' the
// search gives -1 and the first six characters of the line are tried instead, which in a record
// are part of the date and give 0.
int numberOf(const QString &line)
{
    const int hash = line.indexOf(QLatin1Char('#'));
    return line.mid(hash + 1, 6).toInt();
}

TEST(FileLoggerTest, RollsAtTheSizeKeepingTheNewestFiles)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/client-2026-03-09.log");
    logger::FileLogger log;
    ASSERT_TRUE(log.setLogFile(path, logger::FileLogger::kDefaultRollSize, 2));
    // 819200 counted bytes make 8192 records, more than three files of 204800 bytes can hold, so
    // the oldest records must be gone by the end.
    const int count = writeNumbered(log, 4 * logger::FileLogger::kDefaultRollSize);

    const QString rolled1 = logger::FileLogger::rolledFilePath(path, 1);
    const QString rolled2 = logger::FileLogger::rolledFilePath(path, 2);
    EXPECT_FALSE(QFile::exists(logger::FileLogger::rolledFilePath(path, 3)));
    // Oldest to newest: .2, .1, the file itself; the records continue without a gap.
    QStringList all;
    for (const QString &p : {rolled2, rolled1, path}) {
        ASSERT_TRUE(QFile::exists(p)) << p.toStdString();
        const qint64 size = QFileInfo(p).size();
        EXPECT_LE(size, logger::FileLogger::kDefaultRollSize);
        if (p != path) {  // a rolled file is full up to less than one record
            // The record that caused the roll did not fit any more. Being shorter than 200 bytes,
            // it leaves the rolled file above 204600.
            EXPECT_GT(size, logger::FileLogger::kDefaultRollSize - 200);
        }
        all += readLines(p);
    }
    ASSERT_FALSE(all.isEmpty());
    // The lines of the three files are joined, so this also catches a record lost or doubled at
    // the border between two files.
    for (int i = 1; i < all.size(); ++i)
        ASSERT_EQ(numberOf(all[i]), numberOf(all[i - 1]) + 1);
    EXPECT_EQ(numberOf(all.last()), count - 1);
}

TEST(FileLoggerTest, WithoutRolledFilesTheFileStartsAnew)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/c.log");
    logger::FileLogger log;
    // At 118 bytes or more, at most 8 of the 25 records fit into 1000 bytes, so the file starts
    // anew at least three times.
    ASSERT_TRUE(log.setLogFile(path, 1000, 0));
    writeNumbered(log, 2500);
    EXPECT_LE(QFileInfo(path).size(), 1000);
    EXPECT_FALSE(QFile::exists(logger::FileLogger::rolledFilePath(path, 1)));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// A roll moves the rolled files that are there, whatever number is kept: a count read as two
// thousand million costs what three files cost. Rolled files beyond the number kept go; files
// that only look like rolled ones stay.
TEST(FileLoggerTest, ARollMovesOnlyTheRolledFilesThereAre)
{
    // Each row rolls once. A rolled file n moves to n + 1 and gaps stay: 1, 2, 5 become 2, 3, 6.
    // With 3 kept, old 3, 4 and 9 are deleted, as old 2 takes the last place. With 0 kept even
    // "first" is gone.
    const struct {
        int kept;
        QList<int> before;
        QStringList after;   // rolled files afterwards, each with what it holds
    } cases[] = {
        {std::numeric_limits<int>::max(), {1, 2, 5},
         {QStringLiteral("1:first"), QStringLiteral("2:old 1"), QStringLiteral("3:old 2"), QStringLiteral("6:old 5")}},
        {3, {1, 2, 3, 4, 9}, {QStringLiteral("1:first"), QStringLiteral("2:old 1"), QStringLiteral("3:old 2")}},
        {1, {3}, {QStringLiteral("1:first")}},
        {0, {1, 7}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kept);
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/c.log");
        // ASSERT_TRUE leaves only the lambda, so when a file cannot be made the failure is
        // reported but the row goes on.
        auto write = [](const QString &file, const QByteArray &text) {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(text);
        };
        for (int n : c.before)
            write(logger::FileLogger::rolledFilePath(path, n), "old " + QByteArray::number(n));
        // Read as a number, "01" would be 1; the leading zero is what sets it apart from a rolled
        // file.
        write(path + QStringLiteral(".01"), "not rolled");
        write(path + QStringLiteral(".x"), "not rolled");

        logger::FileLogger log;
        ASSERT_TRUE(log.setLogFile(path, 1000, c.kept));
        // The padding makes each record longer than 600 bytes: the first fits into 1000, the
        // second does not and causes the single roll.
        log.write(logger::Level::Info, QStringLiteral("first") + QString(600, QLatin1Char(' ')), "f", "a.cpp", 1);
        log.write(logger::Level::Info, QStringLiteral("second") + QString(600, QLatin1Char(' ')), "f", "a.cpp", 1);

        QStringList after;
        const QRegularExpression rolled(QStringLiteral("^c\\.log\\.([1-9][0-9]*)$"));
        QStringList names = QDir(dir.path()).entryList(QDir::Files);
        // Orders by the number after the last dot, as in the expected lists. Endings that are no
        // number count as 0; where they land does not matter, since the loop below skips them.
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return a.section(QLatin1Char('.'), -1).toInt() < b.section(QLatin1Char('.'), -1).toInt();
        });
        for (const QString &name : names) {
            const QRegularExpressionMatch m = rolled.match(name);
            if (!m.hasMatch())
                continue;
            QFile file(dir.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            const QRegularExpressionMatch record = kRecord.match(text.trimmed());
            // Gives "1:first" for a rolled record, without its padding. The files planted above
            // are no records and are shown by their whole content, as in "2:old 1".
            after << m.captured(1) + QLatin1Char(':') + (record.hasMatch() ? record.captured(4).trimmed() : text);
        }
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(readLines(path).size(), 1);
        EXPECT_TRUE(QFile::exists(path + QStringLiteral(".01")));
        EXPECT_TRUE(QFile::exists(path + QStringLiteral(".x")));
    }
}

// A named pipe in the log file's place would hold every thread that logs until someone read it:
// it is not opened for writing, and records are dropped.
TEST(FileLoggerTest, ANamedPipeInPlaceOfTheFileIsNotWritten)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/c.log");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Set up before the logger, so that the line from the first refusal is caught as well.
    testsupport::LogCapture capture;
    logger::FileLogger log;
    EXPECT_FALSE(log.setLogFile(path));
    log.write(logger::Level::Info, QStringLiteral("lost"), "f", "a.cpp", 1);
    EXPECT_FALSE(log.reopen());
    // One line from setLogFile and one from reopen; the dropped record must not add a third.
    EXPECT_EQ(capture.lines().filter(path).size(), 2) << capture.text().toStdString();
    EXPECT_FALSE(QFileInfo(path).isFile());
}

TEST(FileLoggerTest, ReopeningAppendsAndUnwritableFileDropsRecords)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/c.log");
    {
        // The block destroys this logger, so the next one meets a file that already holds a
        // record. Truncating on open would leave one line instead of two.
        logger::FileLogger log;
        ASSERT_TRUE(log.setLogFile(path));
        log.write(logger::Level::Info, QStringLiteral("one"), "f", "a.cpp", 1);
    }
    logger::FileLogger log;
    ASSERT_TRUE(log.setLogFile(path));
    log.write(logger::Level::Info, QStringLiteral("two"), "f", "a.cpp", 1);
    EXPECT_EQ(readLines(path).size(), 2);

    // A folder in place of the file: no crash, nothing written.
    EXPECT_FALSE(log.setLogFile(dir.path()));
    // The failed call also ends writing to the earlier file, which must still have its two lines.
    log.write(logger::Level::Info, QStringLiteral("lost"), "f", "a.cpp", 1);
    EXPECT_EQ(readLines(path).size(), 2);
}

// Writes 500 records from its own thread to a logger it shares and does not own; the logger must
// outlive the run.
class Writer : public QThread
{
public:
    Writer(logger::FileLogger *log, int id) : m_log(log), m_id(id) {}
    void run() override
    {
        for (int i = 0; i < 500; ++i)
            m_log->write(logger::Level::Debug, QStringLiteral("t%1 r%2").arg(m_id).arg(i), "run",
                         "w.cpp", i);
    }

private:
    logger::FileLogger *m_log;
    int m_id;
};

TEST(FileLoggerTest, RecordsFromManyThreadsStayWhole)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/c.log");
    logger::FileLogger log;
    // 3000 records of less than 100 bytes stay below 300000 bytes, far less than 21 files of 50000
    // hold. Nothing is deleted, and the total below can be exact.
    ASSERT_TRUE(log.setLogFile(path, 50000, 20));  // rolling while threads write
    std::vector<std::unique_ptr<Writer>> writers;
    for (int id = 0; id < 6; ++id)
        writers.push_back(std::make_unique<Writer>(&log, id));
    for (auto &w : writers)
        w->start();
    // All are started before the first wait, so that they overlap. Every thread must have ended
    // before the files are read and before its QThread is destroyed.
    for (auto &w : writers)
        w->wait();

    // Rolled files that were not needed add no lines; the order of the records plays no part here.
    QStringList all = readLines(path);
    for (int n = 1; n <= 20; ++n)
        all += readLines(logger::FileLogger::rolledFilePath(path, n));
    EXPECT_EQ(all.size(), 6 * 500);
    QSet<QString> threads;
    for (const QString &line : all) {
        const QRegularExpressionMatch m = kRecord.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        threads.insert(m.captured(2));
    }
    EXPECT_EQ(threads.size(), 6);
}

}  // namespace
