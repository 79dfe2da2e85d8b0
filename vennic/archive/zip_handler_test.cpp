#include "vennic/archive/zip_handler.h"
#include "vennic/archive/archive_entry_names.h"
#include "vennic/archive/zip_test_fixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

using vennic::ZipHandler;
using namespace vennic::testing;

namespace {

class ZipHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        archive = dir.filePath("pages.zip");
        page = TextBytes(10000);
        ASSERT_TRUE(MakeZip(dir.path(), archive, "s3cret",
                            {{"dist/index.html", page}, {"empty.txt", QByteArray()}, {"app.js", "var a = 1;"}}));
    }

    std::shared_ptr<ZipHandler> open(const QString &entry, const QString &password)
    {
        return ZipHandler::CreateZipHandler(entry.toStdWString(), archive.toStdWString(), password.toStdWString());
    }

    static QByteArray readAll(const std::shared_ptr<ZipHandler> &handler)
    {
        QByteArray bytes(int(handler->GetSize()), '\0');
        EXPECT_EQ(handler->Read(bytes.data(), 1, size_t(bytes.size())), size_t(bytes.size()));
        return bytes;
    }

    QTemporaryDir dir;
    QString archive;
    QByteArray page;
};

TEST_F(ZipHandlerTest, RightPasswordGivesTheEntryWhateverTheLetterCaseOfItsName)
{
    for (const char *name : {"dist/index.html", "Dist/Index.HTML"}) {
        auto handler = open(name, "s3cret");
        ASSERT_TRUE(handler) << name;
        EXPECT_EQ(readAll(handler), page) << name;
        EXPECT_FALSE(handler->MayBlock());
    }
}

TEST_F(ZipHandlerTest, NoHandlerForMissingEmptyOrUnopenable)
{
    EXPECT_FALSE(open("missing.html", "s3cret"));
    EXPECT_FALSE(open("empty.txt", "s3cret"));
    EXPECT_FALSE(open("", "s3cret"));
    EXPECT_FALSE(open("app.js", ""));  // encrypted entry, no password
    EXPECT_FALSE(ZipHandler::CreateZipHandler(L"app.js", QString(dir.path() + "/none.zip").toStdWString(), L"s3cret"));
    EXPECT_FALSE(vennic::FindArchiveEntry(archive.toStdWString(), "empty.txt"));
    EXPECT_TRUE(vennic::FindArchiveEntry(archive.toStdWString(), "app.js"));
}

// A wrong password fails the check byte of the entry's encryption header 255 times in 256
// and is refused at opening; the rest pass the check and the entry does not decrypt, which
// gives the fallback text.
TEST_F(ZipHandlerTest, WrongPasswordsAreRefusedAtOpeningOrGiveTheFallbackText)
{
    int refused = 0;
    std::shared_ptr<ZipHandler> accepted;
    for (int i = 0; i < 5000 && (!accepted || refused < 100); ++i) {
        auto handler = open("dist/index.html", QStringLiteral("wrong%1").arg(i));
        if (!handler) {
            ++refused;
            continue;
        }
        if (!accepted)
            accepted = handler;
    }
    EXPECT_GE(refused, 100);
    ASSERT_TRUE(accepted) << "no wrong password passed the check byte in 5000 tries";
    ASSERT_EQ(accepted->GetSize(), 61);
    const QByteArray body = readAll(accepted);
    EXPECT_EQ(body, QByteArray("If you see this message, your unzip password might be wrong!", 61));
    EXPECT_EQ(body.at(60), '\0');
}

TEST_F(ZipHandlerTest, ReadsInChunksAndSeeks)
{
    auto handler = open("dist/index.html", "s3cret");
    ASSERT_TRUE(handler);
    char buffer[4096];
    EXPECT_EQ(handler->Read(buffer, 1, 4096), 4096u);
    EXPECT_EQ(handler->Read(buffer, 4096, 1), 4096u);
    EXPECT_FALSE(handler->Eof());
    EXPECT_EQ(handler->Read(buffer, 1, 4096), 1808u);
    EXPECT_TRUE(handler->Eof());
    EXPECT_EQ(handler->Read(buffer, 1, 4096), 0u);
    EXPECT_EQ(handler->Tell(), 10000);

    EXPECT_EQ(handler->Seek(10, SEEK_SET), 0);
    EXPECT_EQ(handler->Read(buffer, 1, 5), 5u);
    EXPECT_EQ(QByteArray(buffer, 5), page.mid(10, 5));
    EXPECT_EQ(handler->Seek(-5, SEEK_CUR), 0);
    EXPECT_EQ(handler->Tell(), 10);
    EXPECT_EQ(handler->Seek(0, SEEK_END), 0);
    EXPECT_TRUE(handler->Eof());
    EXPECT_EQ(handler->Read(buffer, 1, 4096), 0u);
    EXPECT_EQ(handler->Seek(7, 99), 0);  // unknown whence leaves the position
    EXPECT_EQ(handler->Tell(), 10000);
    handler->Seek(-3, SEEK_SET);
    EXPECT_EQ(handler->Read(buffer, 1, 4096), 0u);
    handler->Seek(20000, SEEK_SET);
    EXPECT_EQ(handler->Read(buffer, 1, 4096), 0u);
}

TEST_F(ZipHandlerTest, LargeEntriesArriveWhole)
{
    const QString big = dir.filePath("big.zip");
    const QByteArray noise = NoiseBytes(8 * 1024 * 1024);
    const QByteArray text = TextBytes(8 * 1024 * 1024);
    ASSERT_TRUE(MakeZip(dir.path(), big, "pw", {{"noise.bin", noise}, {"text.html", text}}));
    auto a = ZipHandler::CreateZipHandler(L"noise.bin", big.toStdWString(), L"pw");
    auto b = ZipHandler::CreateZipHandler(L"text.html", big.toStdWString(), L"pw");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(readAll(a) == noise);
    EXPECT_TRUE(readAll(b) == text);
}

TEST_F(ZipHandlerTest, EntriesStoredWithoutEncryptionIgnoreThePassword)
{
    const QString plain = dir.filePath("plain.zip");
    ASSERT_TRUE(MakeZip(dir.path(), plain, QString(), {{"index.html", "<p>plain</p>"}}));
    for (const wchar_t *password : {L"", L"any"}) {
        auto handler = ZipHandler::CreateZipHandler(L"index.html", plain.toStdWString(), password);
        ASSERT_TRUE(handler);
        EXPECT_EQ(readAll(handler), QByteArray("<p>plain</p>"));
    }
}

// Damage inside an entry's data never passes as the entry: a changed stored byte fails the
// CRC, a changed deflated byte fails to inflate or fails the CRC.
TEST_F(ZipHandlerTest, DamagedDataGivesTheFallbackText)
{
    for (const QStringList &mode : {QStringList{"-0"}, QStringList{}}) {
        const QString damaged = dir.filePath(mode.isEmpty() ? "deflated.zip" : "stored.zip");
        const QByteArray body = TextBytes(50000);
        ASSERT_TRUE(MakeZip(dir.path(), damaged, "pw", {{"page.html", body}}, mode));
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        const auto u16 = [&](int at) { return int(uchar(bytes[at])) | (int(uchar(bytes[at + 1])) << 8); };
        const int central = bytes.indexOf("PK\x01\x02");
        ASSERT_GT(central, 0);
        const int compressed = u16(central + 20) | (u16(central + 22) << 16);
        const int middle = 30 + u16(26) + u16(28) + compressed / 2;  // inside the entry's data
        bytes[middle] = char(bytes[middle] ^ 0x5a);
        file.seek(0);
        file.write(bytes);
        file.close();
        auto handler = ZipHandler::CreateZipHandler(L"page.html", damaged.toStdWString(), L"pw");
        ASSERT_TRUE(handler);
        EXPECT_EQ(handler->GetSize(), 61) << mode.join(' ').toStdString();
    }
}

TEST_F(ZipHandlerTest, TruncatedArchiveGivesNone)
{
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() / 2));
    file.close();
    EXPECT_FALSE(open("dist/index.html", "s3cret"));
}

// A directory entry that claims a huge size is refused before anything is allocated.
TEST_F(ZipHandlerTest, EntryAboveTheSizeCapGivesNone)
{
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    int patched = 0;
    for (int at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 4)) {
        const int nameLength = uchar(bytes[at + 28]) | (uchar(bytes[at + 29]) << 8);
        if (bytes.mid(at + 46, nameLength) != "app.js")
            continue;
        const char huge[4] = {'\x00', '\x00', '\x00', '\x40'};  // 1 GiB uncompressed
        std::memcpy(bytes.data() + at + 24, huge, 4);
        ++patched;
    }
    ASSERT_EQ(patched, 1);
    file.seek(0);
    file.write(bytes);
    file.close();
    EXPECT_FALSE(open("app.js", "s3cret"));
    EXPECT_TRUE(open("dist/index.html", "s3cret"));
}

// A damaged directory whose sizes its method cannot give is refused before the claimed size
// is allocated: a stored entry's two sizes must agree, a deflated one cannot expand beyond
// deflate's limit. Both headers claim the size, as a damaged archive's would.
TEST_F(ZipHandlerTest, SizesThatDisagreeWithTheMethodGiveNone)
{
    for (const QStringList &mode : {QStringList{"-0"}, QStringList{}}) {
        for (const QString &password : {QString(), QStringLiteral("pw")}) {
            const QString damaged = dir.filePath(QStringLiteral("claims%1%2.zip").arg(mode.size()).arg(password));
            ASSERT_TRUE(MakeZip(dir.path(), damaged, password, {{"page.html", TextBytes(10000)}}, mode));
            EXPECT_TRUE(ZipHandler::CreateZipHandler(L"page.html", damaged.toStdWString(), password.toStdWString()));

            QFile file(damaged);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            const int central = bytes.indexOf("PK\x01\x02");
            ASSERT_GT(central, 0);
            const int local = int(uchar(bytes[central + 42])) | (int(uchar(bytes[central + 43])) << 8);
            ASSERT_TRUE(bytes.mid(local, 4) == "PK\x03\x04");
            const int64_t claimed = ZipHandler::kMaxEntrySize;  // within the cap
            for (int at : {central + 24, local + 22}) {
                for (int i = 0; i < 4; ++i)
                    bytes[at + i] = char((claimed >> (8 * i)) & 0xff);
            }
            file.seek(0);
            file.write(bytes);
            file.close();

            const std::string what = QString(mode.join(QLatin1Char(' ')) + QLatin1Char(' ') + password).toStdString();
            // Refused by the directory alone, also when it is read afresh (another file).
            const QString copy = damaged + QStringLiteral(".copy");
            ASSERT_TRUE(QFile::copy(damaged, copy));
            EXPECT_FALSE(vennic::FindArchiveEntry(copy.toStdWString(), "page.html")) << what;
            EXPECT_FALSE(ZipHandler::CreateZipHandler(L"page.html", damaged.toStdWString(), password.toStdWString()))
                << what;
        }
    }
}

// The directory's size rules at their edges, with both headers claiming the size as a damaged
// archive's would: an entry holds at most 256 MiB, and a stored entry's two sizes are equal
// (ZipCrypto's 12-byte header aside). Refused entries are refused by the directory alone.
TEST_F(ZipHandlerTest, SizeRulesHoldAtTheirEdges)
{
    const int64_t cap = int64_t(256) << 20;
    // Deflated, with room under deflate's ratio for a claim above the cap.
    const QByteArray deflatable = NoiseBytes(300000) + QByteArray(100000, 'a');
    const QByteArray stored = TextBytes(10000);
    struct Case {
        const char *what;
        QStringList mode;
        QString password;
        const QByteArray &data;
        int64_t claimed;  // the uncompressed size both headers claim; -1: as written
        bool readable;
    };
    const Case cases[] = {
        {"deflated at the cap", {}, QString(), deflatable, cap, true},
        {"deflated above the cap", {}, QString(), deflatable, cap + 1, false},
        {"encrypted deflated above the cap", {}, QStringLiteral("pw"), deflatable, cap + 1, false},
        {"stored", {"-0"}, QString(), stored, -1, true},
        {"stored, one byte more claimed", {"-0"}, QString(), stored, 10001, false},
        {"stored, one byte less claimed", {"-0"}, QString(), stored, 9999, false},
        {"encrypted stored", {"-0"}, QStringLiteral("pw"), stored, -1, true},
        {"encrypted stored, one byte more claimed", {"-0"}, QStringLiteral("pw"), stored, 10001, false},
        {"encrypted stored, one byte less claimed", {"-0"}, QStringLiteral("pw"), stored, 9999, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("edge%1.zip").arg(n++));
        ASSERT_TRUE(MakeZip(dir.path(), path, c.password, {{"page.html", c.data}}, c.mode)) << c.what;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        const int central = bytes.indexOf("PK\x01\x02");
        ASSERT_GT(central, 0) << c.what;
        const int method = int(uchar(bytes[central + 10])) | (int(uchar(bytes[central + 11])) << 8);
        ASSERT_EQ(method, c.mode.isEmpty() ? 8 : 0) << c.what;
        if (c.claimed >= 0) {
            const int local = int(uchar(bytes[central + 42])) | (int(uchar(bytes[central + 43])) << 8);
            ASSERT_TRUE(bytes.mid(local, 4) == "PK\x03\x04") << c.what;
            for (int at : {central + 24, local + 22}) {
                for (int i = 0; i < 4; ++i)
                    bytes[at + i] = char((c.claimed >> (8 * i)) & 0xff);
            }
            file.seek(0);
            file.write(bytes);
        }
        file.close();
        EXPECT_EQ(vennic::FindArchiveEntry(path.toStdWString(), QStringLiteral("page.html")), c.readable) << c.what;
        // Opening a readable entry that claims 256 MiB would make room for it: only the others.
        if (c.claimed < 0 || !c.readable)
            EXPECT_EQ(bool(ZipHandler::CreateZipHandler(L"page.html", path.toStdWString(), c.password.toStdWString())),
                      c.readable)
                << c.what;
    }
}

}  // namespace
