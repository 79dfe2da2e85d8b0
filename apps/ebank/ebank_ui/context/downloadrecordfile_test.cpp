// The download record file: byte layout, partial blocks, whole-or-nothing writes, numbering.
#include "apps/ebank/ebank_ui/context/downloadrecordfile.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/log_capture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <sys/stat.h>

namespace {

void put(QByteArray &block, int offset, const QByteArray &text)
{
    std::memcpy(block.data() + offset, text.constData(), size_t(text.size()));
}

// One 492-byte record built by hand from the file format, not from the struct.
QByteArray fixture(qint32 id, const QByteArray &name, const QByteArray &path)
{
    QByteArray block(492, '\0');
    const unsigned char number[4] = {static_cast<unsigned char>(id & 0xFF),
                                     static_cast<unsigned char>((id >> 8) & 0xFF),
                                     static_cast<unsigned char>((id >> 16) & 0xFF),
                                     static_cast<unsigned char>((id >> 24) & 0xFF)};
    std::memcpy(block.data(), number, 4);
    put(block, 4, name);
    put(block, 104, "1048576");
    put(block, 134, "2097152");
    block[164] = 1;
    put(block, 165, "pause");
    put(block, 185, "2026-12-17 08:00:01");
    put(block, 210, "2026-12-17 08:05:59");
    put(block, 235, path);
    return block;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

TEST(DownloadRecordFile, ReadsTheFieldsAndWritesTheSameBytesBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("downloaded.dat");
    const QByteArray bytes = fixture(5, "回单.pdf", "/home/u/Downloads/回单.pdf")
        + fixture(0x01020304, "a.txt", "/home/u/Downloads/a.txt");
    writeFile(path, bytes);

    const std::vector<DownloadRecord> records = ebank_ui::ReadDownloadRecords(path);
    ASSERT_EQ(records.size(), 2u);
    const DownloadRecord &r = records[0];
    EXPECT_EQ(r.nID, 5);
    EXPECT_EQ(ebank_ui::RecordFieldText(r.filename), "回单.pdf");
    EXPECT_EQ(ebank_ui::RecordFieldText(r.bytesReceived), "1048576");
    EXPECT_EQ(ebank_ui::RecordFieldText(r.totalBytes), "2097152");
    EXPECT_EQ(r.bIsComplete, 1);
    EXPECT_EQ(ebank_ui::RecordFieldText(r.state), "pause");
    EXPECT_EQ(ebank_ui::RecordFieldText(r.StartTime), "2026-12-17 08:00:01");
    EXPECT_EQ(ebank_ui::RecordFieldText(r.EndTime), "2026-12-17 08:05:59");
    EXPECT_EQ(ebank_ui::RecordFieldText(r.SavePath), "/home/u/Downloads/回单.pdf");
    EXPECT_EQ(records[1].nID, 0x01020304);

    const QString copy = dir.filePath("copy.dat");
    ASSERT_TRUE(ebank_ui::WriteDownloadRecords(copy, records));
    EXPECT_EQ(readAll(copy), bytes);
}

TEST(DownloadRecordFile, APartialLastBlockIsLeftOutAndTheNextWriteDropsIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("downloaded.dat");
    // 1000 bytes: two records and 16 bytes of a third.
    const QByteArray whole = fixture(1, "a", "/a") + fixture(2, "b", "/b");
    writeFile(path, whole + fixture(3, "c", "/c").left(16));

    const std::vector<DownloadRecord> records = ebank_ui::ReadDownloadRecords(path);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].nID, 2);
    ASSERT_TRUE(ebank_ui::WriteDownloadRecords(path, records));
    EXPECT_EQ(readAll(path).size(), 984);

    // Missing and empty files give no records; no records give an empty file.
    EXPECT_TRUE(ebank_ui::ReadDownloadRecords(dir.filePath("missing.dat")).empty());
    ASSERT_TRUE(ebank_ui::WriteDownloadRecords(path, {}));
    EXPECT_EQ(readAll(path), QByteArray());
    EXPECT_TRUE(ebank_ui::ReadDownloadRecords(path).empty());
}

TEST(DownloadRecordFile, AFailedWriteLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("downloaded.dat");
    const QByteArray old = fixture(1, "a", "/a");
    writeFile(path, old);
    // A folder that does not exist is not created: nothing is written.
    EXPECT_FALSE(
        ebank_ui::WriteDownloadRecords(dir.filePath("no/such/folder.dat"), ebank_ui::ReadDownloadRecords(path)));
    EXPECT_FALSE(QFile::exists(dir.filePath("no")));
    EXPECT_EQ(readAll(path), old);

    // A full disk: the 984 bytes of the old file stay as they were.
    const QByteArray two = fixture(1, "a", "/a") + fixture(2, "b", "/b");
    writeFile(path, two);
    std::vector<DownloadRecord> three = ebank_ui::ReadDownloadRecords(path);
    three.push_back(three.front());
    {
        testsupport::FileSizeLimit fullDisk(100);
        ASSERT_TRUE(fullDisk.active());
        EXPECT_FALSE(ebank_ui::WriteDownloadRecords(path, three));
    }
    EXPECT_EQ(readAll(path), two);
}

TEST(DownloadRecordFile, FullWidthFieldsStopAtTheirEnd)
{
    QByteArray block = fixture(1, QByteArray(100, 'n'), QByteArray(256, 'p'));
    block[164] = 0;
    DownloadRecord record;
    std::memcpy(&record, block.constData(), sizeof record);
    // The fields run into their neighbours' bytes without a zero; the text stops at the width.
    EXPECT_EQ(ebank_ui::RecordFieldText(record.filename), std::string(100, 'n'));
    EXPECT_EQ(ebank_ui::RecordFieldText(record.SavePath), std::string(256, 'p'));
}

TEST(DownloadRecordFile, LongTextIsCutAtACharacterBoundaryAndZeroTerminated)
{
    DownloadRecord record = ebank_ui::EmptyDownloadRecord();
    std::memset(record.state, 'x', sizeof record.state);
    EXPECT_TRUE(ebank_ui::SetRecordFieldText(record.state, "cancel"));
    EXPECT_EQ(std::string(record.state, sizeof record.state), std::string("cancel") + std::string(14, '\0'));

    // 33 three-byte characters fill 99 bytes; one more does not fit and is dropped whole.
    std::string name;
    for (int i = 0; i < 34; ++i)
        name += "单";
    EXPECT_FALSE(ebank_ui::SetRecordFieldText(record.filename, name));
    EXPECT_EQ(ebank_ui::RecordFieldText(record.filename), name.substr(0, 99));
    EXPECT_FALSE(ebank_ui::SetRecordFieldText(record.state, "1234567890123456789\xE5\x8D\x95"));
    EXPECT_EQ(ebank_ui::RecordFieldText(record.state), "1234567890123456789");
    EXPECT_EQ(record.state[19], '\0');
}

TEST(DownloadRecordFile, NumbersFollowTheLargestRecordAndStopAtTheLargestInteger)
{
    auto numbered = [](std::initializer_list<int> ids) {
        std::vector<DownloadRecord> records;
        for (int id : ids) {
            DownloadRecord r = ebank_ui::EmptyDownloadRecord();
            r.nID = id;
            records.push_back(r);
        }
        return records;
    };
    EXPECT_EQ(ebank_ui::NextDownloadRecordNumber({}), 1);
    EXPECT_EQ(ebank_ui::NextDownloadRecordNumber(numbered({5, 6})), 7);  // 7 removed: given again
    EXPECT_EQ(ebank_ui::NextDownloadRecordNumber(numbered({5, 7})), 8);  // 6 removed
    // Numbers read from a file need not rise: the largest counts, never one already given.
    EXPECT_EQ(ebank_ui::NextDownloadRecordNumber(numbered({9, 3})), 10);
    EXPECT_EQ(ebank_ui::NextDownloadRecordNumber(numbered({4, 4})), 5);
    const int largest = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(ebank_ui::NextDownloadRecordNumber(numbered({largest})), largest);
    EXPECT_EQ(ebank_ui::NextDownloadRecordNumber(numbered({largest, 3})), largest);
}

// A record file is read only as a regular file of at most kMaxDownloadRecords records: a named
// pipe in its place would hold the start for ever, a huge file its memory and every download
// page. Either gives no records, as a missing file does, with one line saying why.
TEST(DownloadRecordFile, ANamedPipeOrAFileOverTheLimitGivesNoRecords)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.dat");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const qint64 limit = qint64(ebank_ui::kMaxDownloadRecords * sizeof(DownloadRecord));
    const struct {
        QString path;
        qint64 size;   // of a file of zero bytes; -1: the pipe
        size_t records;
    } cases[] = {
        {pipe, -1, 0},
        {dir.filePath("full.dat"), limit, ebank_ui::kMaxDownloadRecords},
        {dir.filePath("over.dat"), limit + 492, 0},
        {dir.filePath("huge.dat"), qint64(200) << 20, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        if (c.size >= 0) {
            QFile file(c.path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(file.resize(c.size));
        }
        testsupport::LogCapture log;
        EXPECT_EQ(ebank_ui::ReadDownloadRecords(c.path).size(), c.records);
        EXPECT_EQ(log.text().count(c.path), c.records ? 0 : 1) << log.text().toStdString();
    }
}
