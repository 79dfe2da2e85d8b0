// Reading the client's own files within a limit: what is not a regular file of a sane size is
// refused at once, never waited on, and told in one line.
#include "apps/ebank/services/wholefile/limitedfile.h"
#include "testsupport/log_capture.h"
#include "testsupport/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kLimit = 1000;

class LimitedFileTest : public ::testing::Test
{
protected:
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
    // A named pipe that nobody writes to: reading it would wait for ever.
    QString pipe(const char *name) const
    {
        const QString fifo = path(name);
        EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        return fifo;
    }
    // A file of size bytes that takes no room on disk.
    QString sparse(const char *name, qint64 size) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(size));
        return file.fileName();
    }

    QTemporaryDir dir;
};

TEST_F(LimitedFileTest, OnlyRegularFilesWithinTheLimitAreRead)
{
    testsupport::writeFile(path("small"), "small\r\ntext");
    testsupport::writeFile(path("exact"), QByteArray(kLimit, 'x'));
    ASSERT_TRUE(QDir().mkpath(path("folder")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path("device")));
    const struct {
        QString path;
        LimitedFile expected;
        QByteArray bytes;
    } cases[] = {
        {path("small"), LimitedFile::Opened, "small\r\ntext"},
        {path("exact"), LimitedFile::Opened, QByteArray(kLimit, 'x')},
        {path("missing"), LimitedFile::Missing, {}},
        {path("missing/below"), LimitedFile::Missing, {}},
        {sparse("large", 200 * 1024 * 1024), LimitedFile::Refused, {}},
        {sparse("one over", kLimit + 1), LimitedFile::Refused, {}},
        {pipe("pipe"), LimitedFile::Refused, {}},
        {path("folder"), LimitedFile::Refused, {}},
        {path("device"), LimitedFile::Refused, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        testsupport::LogCapture log;
        QByteArray bytes = "left over";
        EXPECT_EQ(ReadLimitedFile(c.path, kLimit, bytes), c.expected);
        EXPECT_EQ(bytes, c.bytes);
        // A refusal is told once, with the file's path; nothing else is worth a line.
        EXPECT_EQ(log.lines().size(), c.expected == LimitedFile::Refused ? 1 : 0) << log.text().toStdString();
        if (c.expected == LimitedFile::Refused) {
            EXPECT_TRUE(log.text().contains(c.path));
        }
    }
}

TEST_F(LimitedFileTest, AFileWithoutReadPermissionIsUnreadable)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    testsupport::writeFile(path("locked"), "secret");
    ASSERT_TRUE(QFile::setPermissions(path("locked"), QFileDevice::WriteOwner));
    QByteArray bytes;
    EXPECT_EQ(ReadLimitedFile(path("locked"), kLimit, bytes), LimitedFile::Unreadable);
}

TEST_F(LimitedFileTest, TextModeAndStreamingReadWhatWasChecked)
{
    testsupport::writeFile(path("text"), "a\r\nb");
    QByteArray bytes;
    ASSERT_EQ(ReadLimitedFile(path("text"), kLimit, bytes, QIODevice::ReadOnly | QIODevice::Text), LimitedFile::Opened);
    EXPECT_EQ(bytes, QByteArray("a\nb"));

    QFile file;
    ASSERT_EQ(OpenLimitedFile(file, path("text"), kLimit), LimitedFile::Opened);
    EXPECT_EQ(file.readAll(), QByteArray("a\r\nb"));
}

// A library that opens the file by name finds a refused file gone: it starts afresh, and the
// refused file stays beside it for whoever wants to look.
TEST_F(LimitedFileTest, ARefusedFileIsSetAsideForALibraryThatOpensByName)
{
    testsupport::writeFile(path("settings.ini"), "[General]\nkey=value\n");
    EXPECT_TRUE(PrepareLimitedFile(path("settings.ini"), kLimit));
    EXPECT_EQ(testsupport::fileContent(path("settings.ini")), QByteArray("[General]\nkey=value\n"));
    EXPECT_TRUE(PrepareLimitedFile(path("absent.ini"), kLimit));
    EXPECT_FALSE(QFileInfo::exists(path("absent.ini.refused")));

    for (const QString &refused : {pipe("pipe.ini"), sparse("large.ini", kLimit + 1)}) {
        SCOPED_TRACE(refused.toStdString());
        testsupport::LogCapture log;
        EXPECT_TRUE(PrepareLimitedFile(refused, kLimit));
        EXPECT_FALSE(QFileInfo::exists(refused));
        EXPECT_TRUE(QFileInfo::exists(refused + QStringLiteral(".refused")));
        EXPECT_EQ(log.lines().size(), 1) << log.text().toStdString();
    }
    // A second refusal replaces the first one set aside.
    const QString again = sparse("large.ini", kLimit + 2);
    EXPECT_TRUE(PrepareLimitedFile(again, kLimit));
    EXPECT_EQ(QFileInfo(again + QStringLiteral(".refused")).size(), kLimit + 2);

    // A folder cannot replace a file: then the library may not open the path.
    testsupport::writeFile(path("folder.ini.refused"), "earlier");
    ASSERT_TRUE(QDir().mkpath(path("folder.ini")));
    EXPECT_FALSE(PrepareLimitedFile(path("folder.ini"), kLimit));
}

}  // namespace
