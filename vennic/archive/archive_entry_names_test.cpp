#include "vennic/archive/archive_entry_names.h"
#include "vennic/archive/request_dump_resource_provider.h"
#include "vennic/archive/resource_file_map.h"
#include "vennic/archive/zip_handler.h"
#include "vennic/archive/zip_test_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

using namespace vennic;

namespace {

// Archives are opened with open() (open64): counted here for one path, so a test sees whether an
// answer came from memory or from the file.
QByteArray g_countedPath;
std::atomic<int> g_opens{0};

}  // namespace

namespace {

int countedOpen(const char *symbol, const char *path, int flags, va_list arguments)
{
    using Open = int (*)(const char *, int, ...);
    const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, symbol));
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(arguments, int)) : 0;
    if (!g_countedPath.isEmpty() && g_countedPath == path)
        ++g_opens;
    return real(path, flags, mode);
}

}  // namespace

extern "C" int open(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int fd = countedOpen("open", path, flags, arguments);
    va_end(arguments);
    return fd;
}

extern "C" int open64(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int fd = countedOpen("open64", path, flags, arguments);
    va_end(arguments);
    return fd;
}

namespace {

// Writes an archive beside path and renames it into place, as the client replaces its home
// archive.
void replaceArchive(const QString &folder, const QString &path, const QMap<QString, QByteArray> &files)
{
    const QString fresh = path + QStringLiteral(".new.zip");
    ASSERT_TRUE(vennic::testing::MakeZip(folder, fresh, "pw", files));
    ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
}

void replaceWithBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path + QStringLiteral(".new"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    ASSERT_EQ(::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()), 0);
}

}  // namespace

// What the directory lists: non-empty entries, whatever the letter case of the name asked
// for; nothing for a missing or damaged archive.
TEST(ArchiveEntryNamesTest, NonEmptyEntriesWhateverTheLetterCase)
{
    QTemporaryDir dir;
    const std::wstring archive = dir.filePath("a.zip").toStdWString();
    ASSERT_TRUE(vennic::testing::MakeZip(dir.path(), dir.filePath("a.zip"), "pw",
                                         {{"Dist/Index.HTML", "<html></html>"}, {"empty.txt", ""}, {"app.js", "x"}}));
    const struct {
        const char *name;
        bool listed;
    } cases[] = {{"Dist/Index.HTML", true}, {"dist/index.html", true}, {"APP.JS", true}, {"empty.txt", false},
                 {"dist", false},           {"dist/", false},          {"", false},       {"missing.js", false}};
    for (const auto &c : cases)
        EXPECT_EQ(FindArchiveEntry(archive, c.name), c.listed) << c.name;

    EXPECT_FALSE(FindArchiveEntry(dir.filePath("missing.zip").toStdWString(), "app.js"));
    QFile damaged(dir.filePath("damaged.zip"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a zip archive");
    damaged.close();
    EXPECT_FALSE(FindArchiveEntry(damaged.fileName().toStdWString(), "app.js"));
}

// The directory is read once per version of the file: membership is answered from memory,
// serving opens the file once and finds the entry without a search, and a replaced archive
// (renamed into place, even with the same size) is read afresh at the next question.
TEST(ArchiveEntryNamesTest, MembershipFromMemoryUntilTheArchiveIsReplaced)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("home.zip");
    const std::wstring path = archive.toStdWString();
    ASSERT_TRUE(vennic::testing::MakeZip(dir.path(), archive, "pw", {{"index.html", "<p>old</p>"}, {"old.js", "o"}}));
    InsertResourceFileMap(L"names.test", path, L"pw");
    const RequestDumpResourceProvider provider;
    g_countedPath = QFile::encodeName(archive);
    g_opens = 0;

    EXPECT_TRUE(FindArchiveEntry(path, "Index.HTML"));
    EXPECT_EQ(g_opens, 1);  // the directory
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(provider.WouldServe(QUrl("http://names.test/old.js")));
        EXPECT_FALSE(provider.WouldServe(QUrl("http://names.test/new.js")));
        EXPECT_FALSE(ZipHandler::CreateZipHandler(L"new.js", path, L"pw"));
    }
    EXPECT_EQ(g_opens, 1);
    auto old = ZipHandler::CreateZipHandler(L"old.js", path, L"pw");
    ASSERT_TRUE(old);
    EXPECT_EQ(QByteArray(old->GetFileMemPtr(), int(old->GetSize())), "o");
    EXPECT_EQ(g_opens, 2);  // the entry, found where the directory recorded it

    // Same entry sizes and names as before except one: the new file is told apart all the same.
    replaceArchive(dir.path(), archive, {{"index.html", "<p>new</p>"}, {"new.js", "n"}});
    EXPECT_FALSE(provider.WouldServe(QUrl("http://names.test/old.js")));
    EXPECT_TRUE(provider.WouldServe(QUrl("http://names.test/new.js")));
    EXPECT_TRUE(FindArchiveEntry(path, "index.html"));
    auto index = ZipHandler::CreateZipHandler(L"index.html", path, L"pw");
    ASSERT_TRUE(index);
    EXPECT_EQ(QByteArray(index->GetFileMemPtr(), int(index->GetSize())), "<p>new</p>");
    EXPECT_FALSE(ZipHandler::CreateZipHandler(L"old.js", path, L"pw"));
    EXPECT_EQ(g_opens, 4);  // the new directory, then the entry
    g_countedPath.clear();

    // Removed and written again at the same path (another size), as the zip tool does.
    ASSERT_TRUE(vennic::testing::MakeZip(dir.path(), archive, "pw", {{"other/page.html", "<html><body></body></html>"}}));
    EXPECT_TRUE(provider.WouldServe(QUrl("http://names.test/other/page.html")));
    EXPECT_FALSE(provider.WouldServe(QUrl("http://names.test/index.html")));
}

// A damaged or emptied replacement holds nothing: every path goes to the network, nothing
// is read from it, and a sound archive put back later is served again.
TEST(ArchiveEntryNamesTest, DamagedReplacementIsRefused)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("home.zip");
    const std::wstring path = archive.toStdWString();
    const QMap<QString, QByteArray> files{{"index.html", vennic::testing::TextBytes(5000)}};
    ASSERT_TRUE(vennic::testing::MakeZip(dir.path(), archive, "pw", files));
    QFile sound(archive);
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
    const QByteArray bytes = sound.readAll();
    sound.close();
    InsertResourceFileMap(L"damaged.test", path, L"pw");
    const RequestDumpResourceProvider provider;
    const QUrl page("http://damaged.test/index.html");
    ASSERT_TRUE(provider.WouldServe(page));

    const QByteArray replacements[] = {bytes.left(bytes.size() / 2), bytes.right(bytes.size() / 2),
                                       QByteArray("not a zip archive"), QByteArray()};
    for (const QByteArray &replacement : replacements) {
        SCOPED_TRACE(replacement.size());
        replaceWithBytes(archive, replacement);
        EXPECT_FALSE(provider.WouldServe(page));
        ResourceResponse answer;
        EXPECT_FALSE(provider.OnRequest(page, {}, answer));
        EXPECT_FALSE(ZipHandler::CreateZipHandler(L"index.html", path, L"pw"));
    }
    replaceWithBytes(archive, bytes);
    EXPECT_TRUE(provider.WouldServe(page));
    ResourceResponse answer;
    ASSERT_TRUE(provider.OnRequest(page, {}, answer));
    ASSERT_TRUE(answer.stream);
    EXPECT_EQ(answer.stream->GetSize(), 5000);
}
