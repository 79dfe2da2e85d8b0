// Whole-file writes on a full disk: the old file stays byte for byte, nothing is left
// beside it, and the failure is told once.
#include "apps/ebank/services/wholefile/wholefile.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/log_capture.h"
#include "testsupport/test_files.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QByteArray kOld = QByteArray(984, 'o');

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

TEST(WholeFile, WritesTheNewBytesWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("downloaded.dat"));
    testsupport::writeFile(path, kOld);
    EXPECT_TRUE(WriteWholeFile(path, QByteArray(3000, 'n')));
    EXPECT_EQ(testsupport::fileContent(path), QByteArray(3000, 'n'));

    WholeFileWriter writer(path);
    ASSERT_TRUE(writer.open());
    writer.write(QByteArray("part one, "));
    writer.write("part two", 8);
    EXPECT_TRUE(writer.commit());
    EXPECT_EQ(testsupport::fileContent(path), QByteArray("part one, part two"));
}

TEST(WholeFile, AFullDiskKeepsTheOldFileAndSaysSoOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("downloaded.dat"));
    // Small writes stay in QSaveFile's buffer and fail only at its final flush; large ones
    // fail at once; a streamed file fails part way.
    const QByteArray small = QByteArray(600, 'n');
    const QByteArray large = QByteArray(100000, 'n');
    for (const QByteArray &bytes : {small, large}) {
        testsupport::writeFile(path, kOld);
        testsupport::LogCapture log;
        {
            testsupport::FileSizeLimit fullDisk(100);
            ASSERT_TRUE(fullDisk.active());
            EXPECT_FALSE(WriteWholeFile(path, bytes));
        }
        EXPECT_EQ(testsupport::fileContent(path), kOld) << bytes.size();
        EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("downloaded.dat")});
        ASSERT_EQ(log.lines().size(), 1) << log.text().toStdString();
        EXPECT_TRUE(log.lines()[0].contains(path)) << log.text().toStdString();
    }

    testsupport::writeFile(path, kOld);
    {
        testsupport::FileSizeLimit fullDisk(100);
        WholeFileWriter writer(path);
        ASSERT_TRUE(writer.open());
        for (int i = 0; i < 40; ++i)
            writer.write(QByteArray(1000, 'n'));
        EXPECT_FALSE(writer.commit());
    }
    EXPECT_EQ(testsupport::fileContent(path), kOld);
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("downloaded.dat")});
}

TEST(WholeFile, ACancelledOrUncommittedWriterKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("home.zip"));
    testsupport::writeFile(path, kOld);
    {
        WholeFileWriter writer(path);
        ASSERT_TRUE(writer.open());
        writer.write(QByteArray("new"));
        writer.cancel();
        EXPECT_FALSE(writer.commit());
    }
    {
        WholeFileWriter writer(path);
        ASSERT_TRUE(writer.open());
        writer.write(QByteArray("new"));
    }
    EXPECT_EQ(testsupport::fileContent(path), kOld);
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("home.zip")});

    // A folder that is not there: nothing to write into, and said so.
    testsupport::LogCapture log;
    EXPECT_FALSE(WriteWholeFile(dir.filePath(QStringLiteral("missing/file")), QByteArray("x")));
    EXPECT_EQ(log.lines().size(), 1);
}
