// The browser configuration and home archive refresh against a loopback content network, with
// default copies in a folder of the test's own.
#include "apps/ebank/ebank_ui/mainwindow/browserconfigrefresh.h"
#include "apps/ebank/ebank_ui/mainwindow/refreshandwait_test.h"

#include "apps/ebank/services/config/datapaths.h"
#include "smcrypto/sm4_text.h"
#include "apps/ebank/services/pubfunc/pubfunc.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/loopback_http_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

namespace {

using testsupport::LoopbackHttpServer;

// Sixteen characters, the 128-bit key length that SM4 takes. The same value goes into
// sources.configKey, so what encrypted() writes here is what the refresh can decrypt.
const char kKey[] = "TestCfgKey012345";
// Stands in each configuration built by configJson so that the log test has a secret to search
// for.
const char kZipPassword[] = "zipPwd-Secret-77";

// The hex digits come out in lower case. The upper-case row in ExistingFilesByNetworkAnswer
// depends on that to name the same digest in a different spelling.
QByteArray md5Of(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// The configuration file's text for a plain JSON object.
QByteArray encrypted(const QByteArray &json)
{
    // The result is one line of hex text without a trailing line break. That matters because the
    // reader takes what follows the last break, so an added "\n" would leave it nothing to
    // decrypt.
    return QByteArray::fromStdString(SM4EncString(std::string(kKey), json.toStdString()));
}

// Joins the text by hand without JSON escaping, so the arguments must hold no quotes or
// backslashes. An empty md5 still yields the member "md5":"", a configuration that names no
// digest.
QByteArray configJson(const QByteArray &zipUrl, const QByteArray &md5, const QByteArray &baseCdn = "https://cdn.test/",
                      bool clientCert = false)
{
    return "{\"baseCDN\":\"" + baseCdn + "\",\"homeZip\":{\"url\":\"" + zipUrl + "\",\"md5\":\"" + md5 +
           "\",\"pwd\":\"" + kZipPassword + "\"},\"useClientCerSSL\":" + (clientCert ? "true" : "false") +
           ",\"encList\":\"\"}";
}

// A file that cannot be opened gives "<missing>", an empty file gives empty bytes. Comparing with
// QByteArray() therefore demands a file that exists and holds nothing.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Returns void because ASSERT_TRUE needs it. A failed assertion leaves this helper alone, and the
// calling test runs on with the failure recorded. The bytes are flushed when file goes out of
// scope, so they are on disk when the caller continues.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// Collects every Qt message written while it lives.
class MessageLog
{
public:
    // The pointer is set before the handler is installed and cleared after the old handler is
    // back, so handle() finds a live object whenever Qt calls it. The pointer is a single static
    // one: keep one MessageLog alive at a time, since the end of a nested one would clear it for
    // the outer one.
    MessageLog() { s_current = this, m_previous = qInstallMessageHandler(&MessageLog::handle); }
    ~MessageLog() { qInstallMessageHandler(m_previous), s_current = nullptr; }
    QStringList lines;

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        // Messages are stored and not passed on to the previous handler, so they do not show in
        // the test's output while a log lives. The list has no lock and suits messages written on
        // the test's own thread.
        s_current->lines << message;
    }
    static MessageLog *s_current;
    QtMessageHandler m_previous;
};
MessageLog *MessageLog::s_current = nullptr;

// GoogleTest builds a new fixture for each test, so the server, its request list and the defaults
// folder start fresh. The cache folder is shared by the whole process, which is why SetUp clears
// it. Tables that run several cases in one test keep the same server, with its old answers and
// counts.
class BrowserConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Files left by an earlier test would change the outcome, because the refresh treats a
        // cached configuration or archive as its fallback. The data folder is made again
        // afterwards since writeAll creates no folders.
        QDir(DataPaths::cacheFolder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(DataPaths::dataFolder()));
        ASSERT_TRUE(server.isListening());
        ASSERT_TRUE(defaults.isValid());
        // The limit holds for each download, so a refresh with two of them can take about ten
        // seconds at worst. The stalled-server test relies on its short waits staying well below
        // this value.
        pubFunc::GetInstance()->setNetworkTimeoutMs(5000);
        sources.downloadConfigUrl = server.url(QStringLiteral("/prod/BrowserConfig.json")).toString();
        sources.configKey = QString::fromLatin1(kKey);
        sources.defaultsFolder = defaults.path();
    }

    // Built at run time, since the address belongs to the running server. Tests put it into the
    // configuration, and that is where the refresh learns the archive's address.
    QByteArray zipUrl() const { return server.url(QStringLiteral("/prod/home.zip")).toString().toUtf8(); }
    void serveConfig(const QByteArray &text) { server.setResponse(QStringLiteral("/prod/BrowserConfig.json"), LoopbackHttpServer::ok(text)); }
    void serveZip(const QByteArray &bytes) { server.setResponse(QStringLiteral("/prod/home.zip"), LoopbackHttpServer::ok(bytes)); }
    int zipRequests() const
    {
        // Counts over the server's whole life, not per case. In a table, take the count before the
        // refresh and subtract it: with 2 before and 3 after, the case made one request.
        int count = 0;
        for (const LoopbackHttpServer::Request &request : server.requests())
            count += request.target == "/prod/home.zip";
        return count;
    }
    // The shipped copies: a configuration naming the default archive, and that archive.
    void shipDefaults(bool config = true, bool zip = true)
    {
        // The default configuration names the MD5 of kDefaultZip, so the two shipped files form a
        // matching pair. Each flag leaves out one half, to show what happens when the pair is
        // incomplete.
        if (config)
            writeAll(defaults.filePath(QStringLiteral("BrowserConfig.json")),
                     encrypted(configJson("https://cdn.test/home.zip", md5Of(kDefaultZip))));
        if (zip)
            writeAll(defaults.filePath(QStringLiteral("home.zip")), kDefaultZip);
    }
    QByteArray defaultConfig() { return readAll(defaults.filePath(QStringLiteral("BrowserConfig.json"))); }
    // A fresh cache for one case of a table, with or without the shipped copies.
    void startCase(bool shipped)
    {
        // Calling SetUp again clears the cache but not the defaults folder, which lives as long as
        // the fixture. Both copies are removed first, or a case without shipped files would find
        // those of the case before it.
        SetUp();
        QFile::remove(defaults.filePath(QStringLiteral("BrowserConfig.json")));
        QFile::remove(defaults.filePath(QStringLiteral("home.zip")));
        if (shipped)
            shipDefaults();
    }

    // Three different contents, so the bytes left in the cache tell whether the default, the old
    // or the downloaded archive won. None is a real ZIP file; the tests compare bytes and digests.
    const QByteArray kDefaultZip = "PK-default-archive";
    const QByteArray kOldZip = "PK-old-archive";
    const QByteArray kNewZip = "PK-new-archive";
    LoopbackHttpServer server;
    QTemporaryDir defaults;
    ebank_ui::BrowserConfigSources sources;
};

// ---- Reading the configuration ----

TEST_F(BrowserConfigTest, DecryptsOnlyTheTextAfterTheLastLineBreak)
{
    const QByteArray json = configJson("https://cdn.test/home.zip", "0123456789abcdef0123456789abcdef");
    const QByteArray hex = encrypted(json);
    const QString path = DataPaths::browserConfigFile();
    // Two rows worth tracing: "ends with a line break" has valid hex, but nothing follows its last
    // break, so the result is empty. "not whole blocks" drops two hex digits, which is one byte,
    // so the cipher text is no longer a multiple of SM4's 16-byte block and is refused.
    struct Case
    {
        const char *name;
        QByteArray text;  // null: no file
        QByteArray expected;
    } cases[] = {
        {"missing file", QByteArray(), ""},
        {"empty file", "", ""},
        {"one line", hex, json},
        {"lower-case hex", hex.toLower(), json},
        {"ends with a line break", hex + "\n", ""},
        {"several lines: the last", "0011\n" + encrypted("{\"first\":1}") + "\n" + hex, json},
        {"not whole blocks", hex.left(hex.size() - 2), ""},
        {"bad padding (other key)", QByteArray::fromStdString(SM4EncString(std::string("OtherKey01234567"),
                                                                           json.toStdString())), ""},
    };
    for (const Case &c : cases) {
        QFile::remove(path);
        // A null array means no file, while "" is empty but not null and still writes an empty
        // file. Testing isEmpty() here would merge the two cases.
        if (!c.text.isNull())
            writeAll(path, c.text);
        EXPECT_EQ(ebank_ui::DecryptBrowserConfigFile(path, QString::fromLatin1(kKey)), c.expected.toStdString())
            << c.name;
    }
}

// ---- The refresh ----

TEST_F(BrowserConfigTest, FirstStartWithoutNetworkOrDefaultsLeavesNothingToMap)
{
    // Nothing answers at this address, so the download fails without an HTTP status. The cache was
    // cleared and no defaults are shipped, which leaves the refresh with no source at all.
    sources.downloadConfigUrl = LoopbackHttpServer::refusedUrl(QStringLiteral("/BrowserConfig.json")).toString();
    const ebank_ui::BrowserConfigRefreshResult r = mainwindowtest::RefreshAndWait(sources);
    // The state is 4 and not 3 because there was nothing to copy: no file means no decrypted text,
    // and that overrides the earlier states. The status texts name the branch taken, not its
    // success, as they are the same when defaults are present.
    EXPECT_EQ(r.state, 4);
    EXPECT_EQ(r.configStatus, QStringLiteral("decrypt BrowserConfig.json failed, copy from default."));
    EXPECT_EQ(r.homeZipStatus, QStringLiteral("config file invalid, both copy init"));
    EXPECT_FALSE(QFile::exists(DataPaths::browserConfigFile()));
    EXPECT_FALSE(QFile::exists(DataPaths::homeZipFile()));
    // The switch file is written even when there is no configuration to read it from, with 0 as
    // the value.
    EXPECT_EQ(readAll(DataPaths::clientCertFlagFile()), QByteArray("{\"UseClientCertSSL\":0}"));
}

TEST_F(BrowserConfigTest, FirstStartWithoutNetworkCopiesBothDefaults)
{
    shipDefaults();
    server.setResponse(QStringLiteral("/prod/BrowserConfig.json"), LoopbackHttpServer::status(503));
    const ebank_ui::BrowserConfigRefreshResult r = mainwindowtest::RefreshAndWait(sources);
    // State 3 survives because the copied default decrypts with the same key. Were it unreadable,
    // 4 would replace it.
    EXPECT_EQ(r.state, 3);
    EXPECT_EQ(r.configStatus,
              QStringLiteral("BrowserConfig.json not exist，download BrowserConfig.json fail, copy from default."));
    EXPECT_EQ(r.homeZipStatus, QStringLiteral("download config failed and no exist, both copy from default."));
    EXPECT_EQ(readAll(DataPaths::browserConfigFile()), defaultConfig());
    EXPECT_EQ(readAll(DataPaths::homeZipFile()), kDefaultZip);
    EXPECT_EQ(zipRequests(), 0);
}

TEST_F(BrowserConfigTest, OneDefaultAloneIsNotCopied)
{
    // The defaults are copied as a pair or not at all, as a configuration without its archive
    // would name a digest that nothing in the cache matches. With nothing copied there is no file
    // to decrypt, hence state 4.
    shipDefaults(true, false);
    server.setResponse(QStringLiteral("/prod/BrowserConfig.json"), LoopbackHttpServer::status(404));
    const ebank_ui::BrowserConfigRefreshResult r = mainwindowtest::RefreshAndWait(sources);
    EXPECT_EQ(r.state, 4);
    EXPECT_FALSE(QFile::exists(DataPaths::browserConfigFile()));
    EXPECT_FALSE(QFile::exists(DataPaths::homeZipFile()));
}

// A configuration is in the cache and an archive beside it; the table says what the network
// answers and what must be left.
TEST_F(BrowserConfigTest, ExistingFilesByNetworkAnswer)
{
    struct Case
    {
        const char *name;
        bool shipped;             // default copies present
        bool configServed;        // else the configuration answers 500
        QByteArray cachedMd5;     // md5 named by the cached configuration
        QByteArray servedMd5;     // md5 named by the served configuration
        QByteArray zipServed;     // null: the archive answers 404
        int state;
        const char *configStatus;
        const char *homeZipStatus;
        QByteArray zipAfter;      // cached archive afterwards
        bool configIsDefault;     // cached configuration replaced by the default
        int zipRequests;
    };
    // The cached archive is kOldZip in each row, so a configuration naming oldMd5 matches it and
    // one naming newMd5 does not. Row four: the served configuration names newMd5, the cache
    // differs, one archive request brings kNewZip, its digest agrees, and it replaces the old
    // file.
    const QByteArray oldMd5 = md5Of(kOldZip), newMd5 = md5Of(kNewZip);
    // The check of the cached archive is sensitive to case and the check of a downloaded one is
    // not: the upper-case row fetches bytes it already has, then accepts them. After a refused or
    // failed archive download the configuration is replaced together with the archive, so the pair
    // stays consistent; without defaults both the served configuration and the old archive stay.
    const Case cases[] = {
        {"download fails, archive matches", true, false, oldMd5, "", QByteArray(), 1,
         "BrowserConfig.json exist, use exist，don't download", "config download fail and match zip, use exist zip",
         kOldZip, false, 0},
        {"download fails, archive differs", true, false, newMd5, "", QByteArray(), 1,
         "BrowserConfig.json exist, use exist，don't download",
         "config download fail and not match zip, both copy from default.", kDefaultZip, true, 0},
        {"downloaded, archive matches", true, true, newMd5, oldMd5, kNewZip, 2,
         "BrowserConfig.json not exist，download BrowserConfig.json OK", "config download OK and match zip, use exist zip",
         kOldZip, false, 0},
        {"downloaded, archive differs and is downloaded", true, true, oldMd5, newMd5, kNewZip, 2,
         "BrowserConfig.json not exist，download BrowserConfig.json OK",
         "config download OK but not match home.zip, then home.zip download OK.", kNewZip, false, 1},
        {"downloaded, upper-case md5 always downloads", false, true, oldMd5, oldMd5.toUpper(), kOldZip, 2,
         "BrowserConfig.json not exist，download BrowserConfig.json OK",
         "config download OK but not match home.zip, then home.zip download OK.", kOldZip, false, 1},
        {"downloaded archive with the wrong md5 is refused", true, true, oldMd5, newMd5, "PK-tampered", 2,
         "BrowserConfig.json not exist，download BrowserConfig.json OK",
         "config download OK but not match home.zip, then home.zip download failed, both copy from default.",
         kDefaultZip, true, 1},
        {"archive download fails, defaults copied", true, true, oldMd5, newMd5, QByteArray(), 2,
         "BrowserConfig.json not exist，download BrowserConfig.json OK",
         "config download OK but not match home.zip, then home.zip download failed, both copy from default.",
         kDefaultZip, true, 1},
        {"archive download fails, no defaults: old archive kept", false, true, oldMd5, newMd5, QByteArray(), 2,
         "BrowserConfig.json not exist，download BrowserConfig.json OK",
         "config download OK but not match home.zip, then home.zip download failed, copy from default failed.",
         kOldZip, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startCase(c.shipped);
        // Both configurations carry the same archive address and differ in the digest, so the
        // digest named by the one in force decides the row.
        const QByteArray cached = encrypted(configJson(zipUrl(), c.cachedMd5));
        const QByteArray served = encrypted(configJson(zipUrl(), c.servedMd5));
        writeAll(DataPaths::browserConfigFile(), cached);
        writeAll(DataPaths::homeZipFile(), kOldZip);
        server.setResponse(QStringLiteral("/prod/BrowserConfig.json"),
                           c.configServed ? LoopbackHttpServer::ok(served) : LoopbackHttpServer::status(500));
        server.setResponse(QStringLiteral("/prod/home.zip"),
                           c.zipServed.isNull() ? LoopbackHttpServer::status(404) : LoopbackHttpServer::ok(c.zipServed));
        // The server keeps its request list from the earlier rows, so the row's own requests are
        // the difference from here.
        const int zipRequestsBefore = zipRequests();

        const ebank_ui::BrowserConfigRefreshResult r = mainwindowtest::RefreshAndWait(sources);
        EXPECT_EQ(r.state, c.state);
        // The expected texts contain a full-width comma, so they are decoded as UTF-8; a Latin-1
        // conversion would not compare equal.
        EXPECT_EQ(r.configStatus, QString::fromUtf8(c.configStatus));
        EXPECT_EQ(r.homeZipStatus, QString::fromUtf8(c.homeZipStatus));
        EXPECT_EQ(readAll(DataPaths::homeZipFile()), c.zipAfter);
        // The order of the tests matters: the default wins even when a configuration was served,
        // because the fallback overwrites the downloaded file. Without the fallback it is the
        // served text, and after a failed download the cached one.
        const QByteArray expectedConfig = c.configIsDefault ? defaultConfig() : c.configServed ? served : cached;
        EXPECT_EQ(readAll(DataPaths::browserConfigFile()), expectedConfig);
        EXPECT_EQ(zipRequests() - zipRequestsBefore, c.zipRequests);
    }
}

TEST_F(BrowserConfigTest, UndecryptableDownloadFallsBackOnTheDefaults)
{
    const QByteArray good = encrypted(configJson(zipUrl(), md5Of(kNewZip)));
    // The two texts fail in different ways: the first is not hex, the second is good hex followed
    // by a line break, so the text after the last break is empty. Both downloads succeed, yet
    // state 4 overrides 2. The old archive goes too, since the defaults replace both files.
    for (const QByteArray &served : {QByteArray("not hex at all"), QByteArray(good + "\n")}) {
        SetUp();
        shipDefaults();
        writeAll(DataPaths::homeZipFile(), kOldZip);
        serveConfig(served);
        serveZip(kNewZip);
        const ebank_ui::BrowserConfigRefreshResult r = mainwindowtest::RefreshAndWait(sources);
        EXPECT_EQ(r.state, 4);
        EXPECT_EQ(r.configStatus, QStringLiteral("decrypt BrowserConfig.json failed, copy from default."));
        EXPECT_EQ(r.homeZipStatus, QStringLiteral("config file invalid, both copy init"));
        EXPECT_EQ(readAll(DataPaths::browserConfigFile()), defaultConfig());
        EXPECT_EQ(readAll(DataPaths::homeZipFile()), kDefaultZip);
        EXPECT_EQ(zipRequests(), 0);
    }
}

// A configuration or archive in the cache that is a named pipe (reading it would wait for ever)
// or far larger than any the client downloads is not read: the refresh goes on as without it,
// and puts a regular file in its place.
TEST_F(BrowserConfigTest, ANamedPipeOrAHugeFileInTheCacheIsReplacedNotRead)
{
    const QByteArray served = encrypted(configJson(zipUrl(), md5Of(kNewZip)));
    const struct {
        const char *name;
        QString path;
        bool pipe;   // else a file of 200 MiB
        bool configServed;
        const char *homeZipStatus;
    } cases[] = {
        {"configuration, a pipe", DataPaths::browserConfigFile(), true, false, "config file invalid, both copy init"},
        {"configuration, huge", DataPaths::browserConfigFile(), false, false, "config file invalid, both copy init"},
        {"archive, a pipe", DataPaths::homeZipFile(), true, true,
         "config download OK but not match home.zip, then home.zip download OK."},
        {"archive, huge", DataPaths::homeZipFile(), false, true,
         "config download OK but not match home.zip, then home.zip download OK."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startCase(true);
        writeAll(DataPaths::browserConfigFile(), served);
        writeAll(DataPaths::homeZipFile(), kOldZip);
        // Both files are first written as good ones, then the one under test is swapped. The
        // removal is needed because mkfifo fails when the path already exists.
        QFile::remove(c.path);
        if (c.pipe) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(c.path).constData(), 0600), 0);
        } else {
            QFile huge(c.path);
            ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
            // 200 shifted left by 20 bits is 209,715,200 bytes, set by length alone without
            // writing any content.
            ASSERT_TRUE(huge.resize(qint64(200) << 20));
        }
        server.setResponse(QStringLiteral("/prod/BrowserConfig.json"),
                           c.configServed ? LoopbackHttpServer::ok(served) : LoopbackHttpServer::status(500));
        serveZip(kNewZip);

        // Created after the files and answers are prepared, so that the count of "File not read"
        // lines below covers the refresh alone. Exactly one is expected: the bad file is refused
        // once, and its replacement is read without complaint.
        MessageLog log;
        const ebank_ui::BrowserConfigRefreshResult r = mainwindowtest::RefreshAndWait(sources);
        EXPECT_EQ(r.homeZipStatus, QString::fromUtf8(c.homeZipStatus));
        // False for a named pipe, so this shows that the pipe itself was replaced and not written
        // into.
        EXPECT_TRUE(QFileInfo(c.path).isFile());
        // The configuration rows answer 500, which leaves the unreadable cached file and then the
        // defaults. The archive rows serve a configuration naming kNewZip, so the archive is
        // downloaded instead.
        EXPECT_EQ(readAll(DataPaths::browserConfigFile()), c.configServed ? served : defaultConfig());
        EXPECT_EQ(readAll(DataPaths::homeZipFile()), c.configServed ? kNewZip : kDefaultZip);
        EXPECT_EQ(log.lines.filter(QStringLiteral("File not read")).size(), 1) << log.lines.join('\n').toStdString();
    }
}

TEST_F(BrowserConfigTest, AnEmptyDigestNeverMatches)
{
    // A missing archive has no digest; a configuration may name none. Neither is a match: the
    // client must not run on without its home archive.
    struct Case {
        const char *name;
        bool configServed;    // else the cached configuration is kept
        QByteArray md5;       // named by the configuration
        bool archiveThere;
        bool shipped;
        const char *homeZipStatus;
        QByteArray zipAfter;  // null: no archive
    };
    // Comparing digests as plain strings would make an absent archive's empty digest equal to the
    // configuration's empty one, and the refresh would report a match with no archive on disk. The
    // last row covers the opposite mix, a named digest with no file.
    const Case cases[] = {
        {"downloaded, no digest, no archive", true, "", false, false,
         "config download OK but not match home.zip, then home.zip download failed, copy from default failed.",
         QByteArray()},
        {"downloaded, no digest, no archive, defaults", true, "", false, true,
         "config download OK but not match home.zip, then home.zip download failed, both copy from default.",
         kDefaultZip},
        {"kept, no digest, no archive", false, "", false, true,
         "config download fail and not match zip, both copy from default.", kDefaultZip},
        {"kept, digest, no archive", false, md5Of(kOldZip), false, true,
         "config download fail and not match zip, both copy from default.", kDefaultZip},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startCase(c.shipped);
        const QByteArray config = encrypted(configJson(zipUrl(), c.md5));
        if (c.configServed) {
            serveConfig(config);
        } else {
            writeAll(DataPaths::browserConfigFile(), config);
            server.setResponse(QStringLiteral("/prod/BrowserConfig.json"), LoopbackHttpServer::status(500));
        }
        if (c.archiveThere)
            writeAll(DataPaths::homeZipFile(), kOldZip);
        // The archive is on offer in each row, yet kNewZip is expected in none. A real MD5 cannot
        // equal an empty digest, so the downloaded bytes are refused, and after a failed
        // configuration download no archive is requested.
        serveZip(kNewZip);
        const ebank_ui::BrowserConfigRefreshResult r = mainwindowtest::RefreshAndWait(sources);
        EXPECT_EQ(r.homeZipStatus, QString::fromUtf8(c.homeZipStatus));
        if (c.zipAfter.isNull())
            EXPECT_FALSE(QFile::exists(DataPaths::homeZipFile()));
        else
            EXPECT_EQ(readAll(DataPaths::homeZipFile()), c.zipAfter);
    }
}

TEST_F(BrowserConfigTest, ClientCertificateSwitchIsWrittenOnEveryRefresh)
{
    // No digest is named and no defaults are shipped, so the archive step cannot succeed here; the
    // switch must be written regardless. The second refresh then turns the 1 back into 0, which
    // shows that an existing file is overwritten.
    serveConfig(encrypted(configJson(zipUrl(), "", "https://cdn.test/", true)));
    mainwindowtest::RefreshAndWait(sources);
    EXPECT_EQ(readAll(DataPaths::clientCertFlagFile()), QByteArray("{\"UseClientCertSSL\":1}"));

    serveConfig(encrypted(configJson(zipUrl(), "", "https://cdn.test/", false)));
    mainwindowtest::RefreshAndWait(sources);
    EXPECT_EQ(readAll(DataPaths::clientCertFlagFile()), QByteArray("{\"UseClientCertSSL\":0}"));
}

// Config.json keeps the last baseCDN; it is written only after a download that changed it.
TEST_F(BrowserConfigTest, BaseCdnIsStoredOnlyWhenADownloadChangesIt)
{
    const QString file = DataPaths::baseCdnFile();
    // While Config.json has no value, the new baseCDN is compared with the address the
    // configuration was downloaded from. Serving exactly that address therefore counts as
    // unchanged.
    const QByteArray defaultBase = sources.downloadConfigUrl.toUtf8();

    // First download, Config.json empty: compared with the configuration's address.
    serveConfig(encrypted(configJson(zipUrl(), "", defaultBase)));
    mainwindowtest::RefreshAndWait(sources);
    // Passes for an existing empty file and not for an absent one, which readAll would report as
    // "<missing>".
    EXPECT_EQ(readAll(file), QByteArray());

    serveConfig(encrypted(configJson(zipUrl(), "", "https://cdn-a.test/")));
    mainwindowtest::RefreshAndWait(sources);
    EXPECT_EQ(readAll(file), QByteArray("{\n    \"baseCDN\": \"https://cdn-a.test/\"\n}\n"));
    EXPECT_EQ(ebank_ui::GetConfig(QStringLiteral("baseCDN")), "https://cdn-a.test/");

    // Unchanged: not rewritten (a compact copy of the same value stays as it is).
    writeAll(file, "{\"baseCDN\":\"https://cdn-a.test/\"}");
    // The server still answers with cdn-a. The compact form serves as a marker: a rewrite would
    // produce the indented layout checked above, even with the same value.
    mainwindowtest::RefreshAndWait(sources);
    EXPECT_EQ(readAll(file), QByteArray("{\"baseCDN\":\"https://cdn-a.test/\"}"));

    // A failed download keeps the old file and does not touch Config.json.
    server.setResponse(QStringLiteral("/prod/BrowserConfig.json"), LoopbackHttpServer::status(500));
    // The kept configuration names cdn-b while Config.json holds cdn-a, so a refresh that stored
    // the value without a download would be noticed. State 1 confirms that the old file was used.
    writeAll(DataPaths::browserConfigFile(), encrypted(configJson(zipUrl(), "", "https://cdn-b.test/")));
    EXPECT_EQ(mainwindowtest::RefreshAndWait(sources).state, 1);
    EXPECT_EQ(readAll(file), QByteArray("{\"baseCDN\":\"https://cdn-a.test/\"}"));

    // A configuration without baseCDN stores the empty value.
    serveConfig(encrypted("{\"homeZip\":{}}"));
    mainwindowtest::RefreshAndWait(sources);
    // GetConfig returns "" for a missing key as well as for an empty value, so the file's text is
    // checked too, to prove that the member was written.
    EXPECT_EQ(ebank_ui::GetConfig(QStringLiteral("baseCDN")), "");
    EXPECT_TRUE(readAll(file).contains("\"baseCDN\": \"\""));
}

TEST_F(BrowserConfigTest, RecordsBothStagesOnTheTimeLine)
{
    // Starts the time line's file afresh. It is an array of snapshots, each an array of records,
    // and the refresh writes it out at its end, so its two records are the last two of the last
    // snapshot, configuration first.
    QFile::remove(DataPaths::timeLineFile());
    writeAll(DataPaths::homeZipFile(), kOldZip);
    serveConfig(encrypted(configJson(zipUrl(), md5Of(kOldZip))));
    mainwindowtest::RefreshAndWait(sources);

    const QJsonArray snapshots = QJsonDocument::fromJson(readAll(DataPaths::timeLineFile())).array();
    ASSERT_FALSE(snapshots.isEmpty());
    const QJsonArray records = snapshots.last().toArray();
    ASSERT_GE(records.size(), 2);
    const QJsonObject config = records.at(records.size() - 2).toObject();
    const QJsonObject zip = records.at(records.size() - 1).toObject();
    EXPECT_EQ(config.value(QStringLiteral("nodeName")).toString(), QStringLiteral("UpdateConfigFile"));
    EXPECT_EQ(config.value(QStringLiteral("nodeDesc")).toString(), QStringLiteral("update BrowserConfig.json file"));
    EXPECT_EQ(config.value(QStringLiteral("statusInfo")).toString(),
              QStringLiteral("BrowserConfig.json not exist，download BrowserConfig.json OK"));
    EXPECT_EQ(zip.value(QStringLiteral("nodeName")).toString(), QStringLiteral("UpdateHomeZip"));
    EXPECT_EQ(zip.value(QStringLiteral("nodeDesc")).toString(), QStringLiteral("update home.zip file"));
    EXPECT_EQ(zip.value(QStringLiteral("statusInfo")).toString(),
              QStringLiteral("config download OK and match zip, use exist zip"));
    for (const QJsonObject &record : {config, zip}) {
        EXPECT_EQ(record.value(QStringLiteral("system")).toString(), QStringLiteral("MacOS"));
        EXPECT_TRUE(record.value(QStringLiteral("status")).toBool());
        EXPECT_TRUE(record.value(QStringLiteral("isBlock")).toBool());
        // The fallback of -1 makes an absent or non-numeric errorCode fail; with the usual
        // fallback of 0 it would pass unnoticed.
        EXPECT_EQ(record.value(QStringLiteral("errorCode")).toInt(-1), 0);
        // Compared as strings, so this relies on a time format whose text order is also its time
        // order.
        EXPECT_LE(record.value(QStringLiteral("beginTime")).toString(), record.value(QStringLiteral("endTime")).toString());
    }
}

TEST_F(BrowserConfigTest, LogsNoKeyPasswordOrConfigurationText)
{
    shipDefaults();
    writeAll(DataPaths::homeZipFile(), kOldZip);
    // The configuration names the new archive while the old one is cached, so both downloads run
    // and their log lines are covered as well.
    const QByteArray json = configJson(zipUrl(), md5Of(kNewZip));
    serveConfig(encrypted(json));
    serveZip(kNewZip);
    MessageLog log;
    mainwindowtest::RefreshAndWait(sources);
    // Without any line the loop below would check nothing and the test would pass for the wrong
    // reason.
    ASSERT_FALSE(log.lines.isEmpty());
    for (const QString &line : log.lines) {
        EXPECT_FALSE(line.contains(QLatin1String(kKey))) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1String(kZipPassword))) << line.toStdString();
        // A member name from the decrypted JSON stands for its whole text. The search is
        // case-sensitive, so "UpdateHomeZip" and "home.zip" in ordinary log lines do not trip it.
        EXPECT_FALSE(line.contains(QStringLiteral("homeZip"))) << line.toStdString();
    }
}

// The refresh never waits: a server that takes the request and never answers holds up nothing,
// and the owner's end drops the refresh at either download with every file as it was.
TEST_F(BrowserConfigTest, AStalledServerHoldsNothingUpAndTheOwnersEndDropsTheRefresh)
{
    LoopbackHttpServer::Response stall;
    stall.delivery = LoopbackHttpServer::Delivery::StallBeforeHeaders;
    const QByteArray cachedConfig = encrypted(configJson(zipUrl(), md5Of(kOldZip)));
    // The drop must come while the intended download is in flight. One request means the
    // configuration is pending; two mean it was answered and the archive is pending.
    const struct Case {
        const char *name;
        bool configStalls;  // else the configuration is served and the archive stalls
        int requestsBeforeDrop;
    } cases[] = {
        {"configuration download", true, 1},
        {"archive download", false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startCase(true);
        writeAll(DataPaths::browserConfigFile(), cachedConfig);
        writeAll(DataPaths::homeZipFile(), kOldZip);
        if (c.configStalls) {
            server.setResponse(QStringLiteral("/prod/BrowserConfig.json"), stall);
        } else {
            serveConfig(encrypted(configJson(zipUrl(), md5Of(kNewZip))));
            server.setResponse(QStringLiteral("/prod/home.zip"), stall);
        }
        const int before = server.requestCount();
        // Held by pointer so that it can be destroyed in the middle of the refresh, which is what
        // ends it. The callback refers to answers on this stack frame, so a late call would be
        // both counted and wrong.
        auto owner = std::make_unique<QObject>();
        int answers = 0;
        ebank_ui::RefreshBrowserConfig(sources, owner.get(), [&](const ebank_ui::BrowserConfigRefreshResult &) {
            ++answers;
        });
        // The server shares this thread: it has not even seen the request, so nothing waited.
        EXPECT_EQ(server.requestCount(), before);
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount() - before == c.requestsBeforeDrop; }, 10000));
        // Gives a premature answer time to show up. Together with the 200 ms after the drop this
        // stays far below the 5000 ms network limit, so a timeout cannot be what ends the
        // download.
        QTest::qWait(100);
        EXPECT_EQ(answers, 0);
        owner.reset();
        QTest::qWait(200);
        EXPECT_EQ(answers, 0);
        EXPECT_EQ(readAll(DataPaths::homeZipFile()), kOldZip);
        // Checked for the stalled configuration alone: in the other case the new configuration has
        // already been downloaded and may have replaced the cached one.
        if (c.configStalls)
            EXPECT_EQ(readAll(DataPaths::browserConfigFile()), cachedConfig);
        // The filter matches any name containing "home.zip", hidden ones included, so a partly
        // written temporary file left beside the archive would make the list longer than one.
        EXPECT_EQ(QDir(DataPaths::dataFolder()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("home.zip")),
                  QStringList{QStringLiteral("home.zip")});
    }
}

}  // namespace

// Each old content differs from what the refresh or StoreConfig would write, so a write that got
// through, or a file cut short, shows in the comparisons at the end. The old switch is 1, for
// example, while an unreadable configuration leads to 0.
TEST_F(BrowserConfigTest, AFullDiskKeepsEveryOldFile)
{
    shipDefaults();
    const QByteArray undecryptable = "not hex at all";
    const QByteArray certFlag = "{\"UseClientCertSSL\":1}";
    const QByteArray baseCdn = "{\n    \"baseCDN\": \"https://old.cdn.test/\"\n}\n";
    writeAll(DataPaths::browserConfigFile(), undecryptable);
    writeAll(DataPaths::homeZipFile(), kOldZip);
    writeAll(DataPaths::clientCertFlagFile(), certFlag);
    writeAll(DataPaths::baseCdnFile(), baseCdn);
    server.setResponse(QStringLiteral("/prod/BrowserConfig.json"), LoopbackHttpServer::status(500));
    {
        // The limit applies within this block. The files are prepared before it because writeAll
        // would be held to it as well.
        testsupport::FileSizeLimit fullDisk(4);
        ASSERT_TRUE(fullDisk.active());
        // The undecryptable configuration has both defaults copied over it.
        mainwindowtest::RefreshAndWait(sources);
        // Called directly because the refresh does not touch Config.json after a failed download,
        // so its own write would otherwise go untested here.
        ebank_ui::StoreConfig(QStringLiteral("baseCDN"), QStringLiteral("https://new.cdn.test/"));
    }
    // The old configuration stays although it cannot be decrypted: a failed copy of the defaults
    // leaves the existing file whole.
    EXPECT_EQ(readAll(DataPaths::browserConfigFile()), undecryptable);
    EXPECT_EQ(readAll(DataPaths::homeZipFile()), kOldZip);
    EXPECT_EQ(readAll(DataPaths::clientCertFlagFile()), certFlag);
    EXPECT_EQ(readAll(DataPaths::baseCdnFile()), baseCdn);
}
