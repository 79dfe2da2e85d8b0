#include "vennic/archive/archive_url.h"
#include "vennic/archive/request_dump_resource_provider.h"
#include "vennic/archive/resource_file_map.h"
#include "vennic/archive/zip_test_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using vennic::RequestDumpResourceProvider;
using vennic::ResourceResponse;
using namespace vennic::testing;

namespace {

QByteArray bodyOf(const ResourceResponse &answer)
{
    if (answer.stream) {
        QByteArray bytes(int(answer.stream->GetSize()), '\0');
        answer.stream->Read(bytes.data(), 1, size_t(bytes.size()));
        return bytes;
    }
    if (!answer.file.isEmpty()) {
        QFile file(answer.file);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    return answer.body;
}

QByteArray header(const ResourceResponse &answer, const QByteArray &name)
{
    for (const auto &h : answer.headers)
        if (h.first == name)
            return h.second;
    return QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class ProviderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        const QString archive = dir->filePath("pages.zip");
        ASSERT_TRUE(MakeZip(dir->path(), archive, "pw",
                            {{"index.html", "<p>home</p>"},
                             {"a/b.js", "var b;"},
                             {"app.JS", "var app;"},
                             {"logo.jpg", "jpg-bytes"},
                             {"style.css", "p{}"},
                             {"img.png", "png-bytes"},
                             {"media/client_background.mp4.old", "archived video"},
                             {"empty.html", ""}}));
        vennic::InsertResourceFileMap(L"prov.test", archive.toStdWString(), L"pw");
        // A second archive for a mapped host changes nothing.
        vennic::InsertResourceFileMap(L"prov.test", L"/nowhere.zip", L"other");

        const QString assets = dir->filePath("assets");
        QDir().mkpath(assets);
        vennic::SetResourceFileMapping(QString(assets + "/").toStdString());
        writeFile(assets + "/a.png", NoiseBytes(1000));
        writeFile(assets + "/b.JPG", "jpeg");
        writeFile(assets + "/x.JPEG", "jpeg");
        writeFile(assets + "/clip.MP4", "video");
        writeFile(assets + "/v.mp4", "mp4-bytes");
        writeFile(assets + "/empty.png", "");
        writeFile(dir->filePath("outside.png"), "secret");
    }
    static void TearDownTestSuite() { delete dir; }

    static QTemporaryDir *dir;
};

QTemporaryDir *ProviderTest::dir = nullptr;

struct Case {
    const char *url;
    const char *range;  // nullptr: no Range header
    bool served;
    int status;
    const char *mime;
    QByteArray body;
};

TEST_F(ProviderTest, DecisionTable)
{
    const QByteArray png = NoiseBytes(1000);
    const Case cases[] = {
        // Archive entries: path without query, MIME type by case-sensitive suffix.
        {"http://prov.test/index.html", nullptr, true, 200, "text/html", "<p>home</p>"},
        {"http://prov.test/a/b.js?v=3", nullptr, true, 200, "application/javascript", "var b;"},
        {"https://prov.test/A/B.JS", nullptr, true, 200, "text/html", "var b;"},
        {"http://prov.test/app.JS", nullptr, true, 200, "text/html", "var app;"},
        {"http://prov.test/logo.jpg", nullptr, true, 200, "text/html", "jpg-bytes"},
        {"http://prov.test/style.css", nullptr, true, 200, "text/css", "p{}"},
        {"http://prov.test/img.png", nullptr, true, 200, "image/png", "png-bytes"},
        // Not served: the network answers.
        {"http://prov.test/", nullptr, false, 0, "", ""},
        {"http://prov.test/missing.html", nullptr, false, 0, "", ""},
        {"http://prov.test/empty.html", nullptr, false, 0, "", ""},
        {"http://other.test/index.html", nullptr, false, 0, "", ""},
        {"file:///index.html", nullptr, false, 0, "", ""},
        // Assets and their ranges.
        {"http://prov.test/_hv_assets/a.png", nullptr, true, 200, "image/png", png},
        {"http://prov.test/_hv_assets/a.png", "bytes=0-", true, 200, "image/png", png},
        {"http://prov.test/_hv_assets/a.png", "bytes=100-199", true, 206, "image/png", png.mid(100)},
        {"http://prov.test/_hv_assetsX/a.png", nullptr, true, 200, "image/png", png},
        {"http://prov.test/_hv_assets/b.JPG", nullptr, true, 200, "image/jpeg", "jpeg"},
        {"http://prov.test/_hv_assets/v.mp4", "bytes=2-", true, 200, "video/mp4", "mp4-bytes"},
        // A range that names no start is answered whole.
        {"http://prov.test/_hv_assets/a.png", "bytes=-500", true, 200, "image/png", png},
        {"http://prov.test/_hv_assets/a.png", "byte", true, 200, "image/png", png},
        {"http://prov.test/_hv_assets/a.png", "bytes=abc", true, 200, "image/png", png},
        {"http://prov.test/_hv_assets/empty.png", "bytes=10-", true, 200, "image/png", ""},
        {"http://prov.test/_hv_assets/a.png", "bytes=5000-", true, 200, "image/png", png},
        // Names that are no assets fall through to the archive, which lacks them.
        {"http://prov.test/_hv_assets/x.JPEG", nullptr, false, 0, "", ""},
        {"http://prov.test/_hv_assets/clip.MP4", nullptr, false, 0, "", ""},
        {"http://prov.test/_hv_assets/missing.png", nullptr, false, 0, "", ""},
        // Background video with the hooks at their defaults (size 0): the archive answers.
        {"http://prov.test/media/client_background.mp4.old", nullptr, true, 200, "text/html", "archived video"},
    };
    const RequestDumpResourceProvider provider;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.url) + (c.range ? std::string(" Range: ") + c.range : std::string()));
        QMap<QByteArray, QByteArray> headers;
        if (c.range)
            headers.insert("Range", c.range);
        ResourceResponse answer;
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(provider.WouldServe(url), c.served);
        ASSERT_EQ(provider.OnRequest(url, headers, answer), c.served);
        if (!c.served)
            continue;
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.mimeType, QByteArray(c.mime));
        EXPECT_TRUE(bodyOf(answer) == c.body);
    }
}

TEST_F(ProviderTest, RangeAnswerHeaders)
{
    ResourceResponse answer;
    ASSERT_TRUE(RequestDumpResourceProvider().OnRequest(QUrl("http://prov.test/_hv_assets/a.png"),
                                                        {{"Range", "bytes=100-199"}}, answer));
    EXPECT_EQ(answer.status, 206);
    EXPECT_EQ(answer.statusText, QByteArray("Partial Content"));
    EXPECT_EQ(header(answer, "Accept-Ranges"), QByteArray("bytes"));
    EXPECT_EQ(header(answer, "Content-Length"), QByteArray("900"));
    EXPECT_EQ(header(answer, "Content-Range"), QByteArray("bytes 100-999/1000"));
}

// Asset names come from page addresses and must not reach files outside the asset folder.
TEST_F(ProviderTest, AssetNamesStayInsideTheAssetFolder)
{
    const QString outside = dir->filePath("outside.png");
    for (const QString &url : {QStringLiteral("http://prov.test/_hv_assets/../outside.png"),
                               QStringLiteral("http://prov.test/_hv_assets/%2E%2E/outside.png"),
                               QString(QStringLiteral("http://prov.test/_hv_assets//") + outside)}) {
        SCOPED_TRACE(url.toStdString());
        ResourceResponse answer;
        EXPECT_FALSE(RequestDumpResourceProvider().OnRequest(QUrl(url), {}, answer));
    }
    EXPECT_TRUE(RequestDumpResourceProvider::AssetFile("../outside.png").isEmpty());
    EXPECT_TRUE(RequestDumpResourceProvider::AssetFile("a/../../outside.png").isEmpty());
    const QString root = QString::fromStdString(vennic::GetResourceFileMapping());
    EXPECT_EQ(RequestDumpResourceProvider::AssetFile("/etc/passwd.png"), root + "etc/passwd.png");
    EXPECT_EQ(RequestDumpResourceProvider::AssetFile("//a.png"), root + "a.png");
    EXPECT_FALSE(RequestDumpResourceProvider::AssetFile("sub/a..b.png").isEmpty());
}

TEST_F(ProviderTest, BackgroundMediaComeFromTheHooks)
{
    const QByteArray video = "0123456789";
    RequestDumpResourceProvider::BackgroundMedia media;
    media.videoSize = [&] { return uint64_t(video.size()); };
    media.readVideo = [&](uint64_t start, char *buffer, uint64_t size) -> uint64_t {
        const QByteArray part = video.mid(int(start)).left(int(size));
        memcpy(buffer, part.constData(), size_t(part.size()));
        return uint64_t(part.size());
    };
    media.imageSize = [] { return uint64_t(0); };
    const RequestDumpResourceProvider provider(media);

    ResourceResponse answer;
    ASSERT_TRUE(provider.OnRequest(QUrl("http://prov.test/media/client_background.mp4.old"), {}, answer));
    EXPECT_EQ(answer.status, 200);
    EXPECT_TRUE(answer.mimeType.isEmpty());
    EXPECT_EQ(answer.body, video);

    ASSERT_TRUE(provider.OnRequest(QUrl("http://prov.test/x/client_background.mp4"), {{"Range", "bytes=4-"}}, answer));
    EXPECT_EQ(answer.status, 206);
    EXPECT_EQ(answer.mimeType, QByteArray("video/mp4"));
    EXPECT_EQ(answer.body, QByteArray("456789"));
    EXPECT_EQ(header(answer, "Content-Range"), QByteArray("bytes 4-9/10"));

    // The image hook reports size 0: the archive is asked, which lacks the entry.
    EXPECT_FALSE(provider.OnRequest(QUrl("http://prov.test/client_background.png"), {}, answer));
}

TEST(RangeStart, ReadsTheStartAfterTheUnit)
{
    const struct {
        const char *value;
        int64_t start;
    } cases[] = {{"bytes=0-", 0}, {"bytes=100-199", 100}, {"bytes=-500", -1}, {"bytes", -1}, {"", -1},
                 {"bytes=x", -1}, {"bytes=99999999999999999999-", -1}, {"items=7-", 7}};
    for (const auto &c : cases)
        EXPECT_EQ(RequestDumpResourceProvider::RangeStart({{"Range", c.value}}), c.start) << c.value;
    EXPECT_EQ(RequestDumpResourceProvider::RangeStart({}), 0);
    EXPECT_EQ(RequestDumpResourceProvider::RangeStart({{"range", "bytes=5-"}}), 0);
}

}  // namespace

namespace {

TEST(ArchiveUrl, MapsBetweenNetworkAndArchiveSchemesKeepingTheRest)
{
    const struct {
        const char *network;
        const char *archive;
    } cases[] = {
        {"http://cdn.test/a/b.js?v=3#top", "hvzip://cdn.test/a/b.js?v=3#top"},
        {"https://bank.test:8443/index.html", "hvzips://bank.test:8443/index.html"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(vennic::ToArchiveUrl(QUrl(c.network)).toString(), QString(c.archive));
        EXPECT_EQ(vennic::ToNetworkUrl(QUrl(c.archive)).toString(), QString(c.network));
        EXPECT_TRUE(vennic::IsArchiveUrl(QUrl(c.archive)));
        EXPECT_FALSE(vennic::IsArchiveUrl(QUrl(c.network)));
        EXPECT_EQ(vennic::ToNetworkUrlText(c.archive), QString(c.network));
    }
    EXPECT_EQ(vennic::ToArchiveUrl(QUrl("ftp://x.test/")).toString(), QStringLiteral("ftp://x.test/"));
    EXPECT_EQ(vennic::ToNetworkUrlText("about:blank"), QStringLiteral("about:blank"));
}

// The home archive's host is mapped while pages exist: requests answered on worker threads
// look hosts up meanwhile, and never see a map being changed (the map grows through several
// rehashes here while a reader runs).
TEST_F(ProviderTest, HostsMappedWhileOtherThreadsAnswer)
{
    std::atomic<bool> mapping{true};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
        const QUrl entry(QStringLiteral("http://prov.test/index.html"));
        const QUrl unmapped(QStringLiteral("http://never.test/index.html"));
        while (mapping) {
            ResourceResponse answer;
            if (!RequestDumpResourceProvider().OnRequest(entry, {}, answer) || bodyOf(answer) != "<p>home</p>"
                || RequestDumpResourceProvider().WouldServe(unmapped) || vennic::GetResourceFileMap().count(L"prov.test") != 1)
                ++wrong;
        }
    });
    for (int i = 0; i < 20000; ++i)
        vennic::InsertResourceFileMap(QStringLiteral("late%1.test").arg(i).toStdWString(), L"/nowhere.zip", L"pw");
    mapping = false;
    reader.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(vennic::GetResourceFileMap().count(L"late19999.test"), 1u);
}

}  // namespace
