/*
 * Runs the settings object, the path builder and the JSON object reader against real files under a
 * temporary home folder. A global environment fixes the build settings before the first test, and
 * the fixture then points HOME at a fresh folder for each test, so paths worked out afterwards lie
 * there. The settings object is shared by the whole process: its edition flag and the file chosen
 * by init() outlive a test. Tests that use stored settings therefore call init() themselves, which
 * points the object at the current home, and the one that changes the edition flag sets it back.
 */
#include "apps/ebank/services/config/buildsettings.h"
#include "apps/ebank/services/config/config.h"
#include "apps/ebank/services/config/datapaths.h"
#include "apps/ebank/services/config/jsonobjectfile.h"
#include "testsupport/log_capture.h"
#include "testsupport/test_environment.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

// Doubles as the expected value of the three domain keys, and as the text that must not turn up in
// the log.
const char kOrigin[] = "https://ebank.config-test.test";

// Build settings of this test binary, fixed before anything reads them.
class TestSettingsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const QString path = testsupport::homeDir() + QStringLiteral("/test-halvor.ini");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[General]\nebankingOrigin=") + kOrigin + "\n");
        // Closing flushes the text to disk; the read below would otherwise find an empty file.
        file.close();
        ::setenv("HALVOR_SETTINGS", QFile::encodeName(path).constData(), 1);
        // Checked here so that a settings file that was not picked up shows as one failed set-up
        // instead of many puzzling domain mismatches later on.
        ASSERT_EQ(BuildSettings::instance().ebankingOrigin(), QLatin1String(kOrigin));
    }
};
// The initializer runs before main(), so the environment is registered by the time the tests
// start. GoogleTest takes ownership of the object; it must not be deleted here.
const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new TestSettingsEnvironment);

// Gives each test its own home folder, so each sees a new user.
class ConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // An unset HOME reads as an empty array and is later restored as an empty variable, which
        // homeFolder() treats the same way.
        m_oldHome = qgetenv("HOME");
        ::setenv("HOME", QFile::encodeName(m_home.path()).constData(), 1);
    }
    void TearDown() override { ::setenv("HOME", m_oldHome.constData(), 1); }

    // Spelled out by hand instead of asked from DataPaths, so a changed folder layout fails here
    // and does not silently move along with the code.
    QString profilePath() const { return m_home.path() + QStringLiteral("/.cache/halvor/DorvanClient/data/profile.ini"); }

    // Looks a key up without going through Config. The "General/" prefix is needed: in Qt's ini
    // format a bare key belongs to the section "[General]", while the group of that name is kept
    // apart as "[%General]".
    QString rawValue(const QString &key) const
    {
        QSettings settings(profilePath(), QSettings::IniFormat);
        return settings.value(QStringLiteral("General/") + key).toString();
    }

    // The X's are replaced by random characters. The folder is removed with the fixture object,
    // which happens after TearDown() has put HOME back.
    QTemporaryDir m_home{QDir::tempPath() + QStringLiteral("/halvor-config-XXXXXX")};
    QByteArray m_oldHome;
};

}  // namespace

// Must run before any test calls init(): the singleton is set up only once per process.
TEST_F(ConfigTest, BeforeInitReadsAreEmptyAndWritesAreLost)
{
    Config *config = Config::GetInstance();
    // Both writes are dropped without an error, so the reads below find nothing, and not even the
    // file comes into being.
    config->setItem(QStringLiteral("QuitMode"), QStringLiteral("1"));
    config->setBool(QStringLiteral("startupMode"), true);
    EXPECT_EQ(config->getItem(QStringLiteral("QuitMode")), QString());
    EXPECT_FALSE(config->getBool(QStringLiteral("startupMode")));
    EXPECT_FALSE(QFile::exists(profilePath()));
    // The path depends on HOME alone, so it is right although init() has not run.
    EXPECT_EQ(Config::GetCachePath(), m_home.path() + QStringLiteral("/.cache/halvor/DorvanClient"));
}

TEST_F(ConfigTest, FirstRunWritesDefaults)
{
    Config *config = Config::GetInstance();
    EXPECT_EQ(config, Config::GetInstance());
    config->init();
    // A missing file would make each of the value checks below fail, so the test stops here.
    ASSERT_TRUE(QFile::exists(profilePath()));

    // "Version" is the answer of getAppVersion() for edition flag 0, so this row relies on no
    // earlier test leaving the flag at 1.
    const struct { const char *key; const char *value; } expected[] = {
        {"ProxyEnable", "false"}, {"Proxy", ""}, {"bIsWndMax", "false"}, {"MasterNoMode", "false"},
        {"QuitMode", "false"}, {"ClearSiteData", "0"}, {"checkUpdate", "1"}, {"Version", "3.0.0.5"},
        {"VersionName", "1.0.0.0"}, {"cycle", "0"}, {"cacheFlag", "0"}, {"autoCheckUpdate", "1"},
        {"Locale", "gb"}, {"SoftwareId", "3"}, {"LoginDomain", kOrigin}, {"DownCertDomain", kOrigin},
        {"InterfaceDomain", kOrigin}, {"isSupportZQ", "false"},
    };
    // Each value is read twice, once through Config and once straight from the settings file, so a
    // key stored under another group or name is noticed.
    for (const auto &row : expected) {
        EXPECT_EQ(config->getItem(QLatin1String(row.key)), QString::fromUtf8(row.value)) << row.key;
        EXPECT_EQ(rawValue(QLatin1String(row.key)), QString::fromUtf8(row.value)) << row.key;
    }

    QSettings settings(profilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("General"));
    // The count closes two gaps in the loop: an absent "Proxy" would also read as empty, and an
    // extra key would go unseen. Exactly the 18 keys of the table may exist.
    EXPECT_EQ(settings.childKeys().size(), int(std::size(expected)));
    settings.endGroup();

    // The group is written as Qt writes a group named "General": "[%General]".
    QFile file(profilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("[%General]\n")) << text.constData();
    EXPECT_TRUE(text.contains("\nQuitMode=false\n"));

    // Keys are case-sensitive; unknown keys read empty.
    EXPECT_EQ(config->getItem(QStringLiteral("loginDomain")), QString());
    EXPECT_EQ(config->getItem(QStringLiteral("neverWritten")), QString());
}

// A second init() in the same home stands for a later start. "VersionName" is still filled in, so
// the first-run defaults are not written again: "QuitMode" and "checkUpdate" keep the user's
// values, while the other three keys are overwritten.
TEST_F(ConfigTest, LaterStartKeepsUserValuesAndRenewsEveryStartKeys)
{
    Config *config = Config::GetInstance();
    config->init();
    config->setItem(QStringLiteral("QuitMode"), QStringLiteral("1"));
    config->setItem(QStringLiteral("checkUpdate"), QStringLiteral("0"));
    config->setItem(QStringLiteral("Locale"), QStringLiteral("en-US"));
    config->setItem(QStringLiteral("DownCertDomain"), QStringLiteral("https://elsewhere.test"));
    config->setItem(QStringLiteral("isSupportZQ"), QStringLiteral("true"));

    config->init();
    EXPECT_EQ(config->getItem(QStringLiteral("QuitMode")), QStringLiteral("1"));
    EXPECT_EQ(config->getItem(QStringLiteral("checkUpdate")), QStringLiteral("0"));
    EXPECT_EQ(config->getItem(QStringLiteral("Locale")), QStringLiteral("gb"));
    EXPECT_EQ(config->getItem(QStringLiteral("DownCertDomain")), QLatin1String(kOrigin));
    EXPECT_EQ(config->getItem(QStringLiteral("isSupportZQ")), QStringLiteral("false"));
}

// "VersionName" is the mark of a finished first run. Whether it is empty (first pass) or gone
// (second pass), the next init() starts over, and the user's "QuitMode" of "1" falls back to
// "false".
TEST_F(ConfigTest, EmptiedOrRemovedVersionNameRestoresFirstRunDefaults)
{
    Config *config = Config::GetInstance();
    for (const bool remove : {false, true}) {
        config->init();
        config->setItem(QStringLiteral("QuitMode"), QStringLiteral("1"));
        if (remove) {
            // The object lives only in this block: its destructor writes the removal to the file
            // before init() looks at it.
            QSettings settings(profilePath(), QSettings::IniFormat);
            settings.remove(QStringLiteral("General/VersionName"));
        } else {
            config->setItem(QStringLiteral("VersionName"), QString());
        }
        config->init();
        EXPECT_EQ(config->getItem(QStringLiteral("QuitMode")), QStringLiteral("false")) << remove;
        EXPECT_EQ(config->getItem(QStringLiteral("VersionName")), QStringLiteral("1.0.0.0")) << remove;
    }
}

TEST_F(ConfigTest, GetBoolFollowsVariantRules)
{
    Config *config = Config::GetInstance();
    config->init();
    // Only the empty text, "0" and "false" count as false, and nothing is trimmed or read as a
    // number: "00" and a single blank are therefore true.
    const struct { const char *text; bool expected; } cases[] = {
        {"", false}, {"0", false}, {"false", false}, {"FALSE", false}, {"False", false},
        {"1", true}, {"true", true}, {"yes", true}, {"00", true}, {" ", true},
    };
    for (const auto &row : cases) {
        config->setItem(QStringLiteral("flag"), QString::fromUtf8(row.text));
        EXPECT_EQ(config->getBool(QStringLiteral("flag")), row.expected) << '"' << row.text << '"';
    }
    // An absent key gives an invalid QVariant, which converts to false, so a caller cannot tell it
    // from a stored "false".
    EXPECT_FALSE(config->getBool(QStringLiteral("absentFlag")));

    config->setBool(QStringLiteral("startupMode"), true);
    // A boolean is stored as the word, not as 1 or 0, so getItem() answers "true" or "false" for
    // it.
    EXPECT_EQ(rawValue(QStringLiteral("startupMode")), QStringLiteral("true"));
    EXPECT_TRUE(config->getBool(QStringLiteral("startupMode")));
    config->setBool(QStringLiteral("startupMode"), false);
    EXPECT_EQ(config->getItem(QStringLiteral("startupMode")), QStringLiteral("false"));
    EXPECT_FALSE(config->getBool(QStringLiteral("startupMode")));
}

TEST_F(ConfigTest, TextWithSpecialCharactersRoundTrips)
{
    Config *config = Config::GetInstance();
    config->init();
    // Several of these characters have a meaning in an ini file. An unquoted "a,b" would be read
    // back as a list of two, whose toString() is empty, so the value survives only because it is
    // quoted on writing.
    for (const QString &value : {QStringLiteral("a,b;c=d"), QStringLiteral("\"quoted\" \\ back"),
                                 QStringLiteral("银行 客户端"), QStringLiteral("line\nbreak"),
                                 QStringLiteral("127.0.0.1:8080")}) {
        config->setItem(QStringLiteral("Proxy"), value);
        EXPECT_EQ(config->getItem(QStringLiteral("Proxy")), value);
    }
}

TEST_F(ConfigTest, ReadsLogKeyNamesButNoValues)
{
    Config *config = Config::GetInstance();
    config->init();
    config->setItem(QStringLiteral("AuthToken"), QStringLiteral("tok-SECRET-1"));
    config->setItem(QStringLiteral("softwareKey"), QStringLiteral("key-SECRET-2"));

    QString token, key, log;
    {
        // The capture starts after the two setItem() calls, so the log holds just what the reads
        // and init() write.
        testsupport::LogCapture capture;
        token = config->getItem(QStringLiteral("AuthToken"));
        key = config->getItem(QStringLiteral("softwareKey"));
        config->getBool(QStringLiteral("softwareKey"));
        // Runs inside the capture because it stores the origin under the domain keys, which the
        // last check looks for in the log.
        config->init();
        log = capture.text();
    }

    // The values were really read, so their absence from the log means something; the key name
    // found below likewise shows that the capture worked.
    EXPECT_EQ(token, QStringLiteral("tok-SECRET-1"));
    EXPECT_EQ(key, QStringLiteral("key-SECRET-2"));
    EXPECT_TRUE(log.contains(QStringLiteral("AuthToken")));
    // "SECRET" is part of both values, so one search covers the two of them.
    EXPECT_FALSE(log.contains(QStringLiteral("SECRET"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QLatin1String(kOrigin))) << log.toStdString();
}

TEST_F(ConfigTest, AppVersionFollowsEditionFlag)
{
    Config *config = Config::GetInstance();
    EXPECT_EQ(config->GetEntOrPer(), 0);
    EXPECT_EQ(config->getAppVersion(), QStringLiteral("3.0.0.5"));
    config->SetEntOrPer(1);
    EXPECT_EQ(config->getAppVersion(), QStringLiteral("3.0.0.1"));
    config->SetEntOrPer(2);
    EXPECT_EQ(config->getAppVersion(), QStringLiteral("3.0.0.5"));
    // The flag lives in the shared object: left at 2 it would break the first check of this test
    // when repeated in one process.
    config->SetEntOrPer(0);
}

TEST_F(ConfigTest, ReadSettingsGivesTheGroupAsJson)
{
    Config *config = Config::GetInstance();
    config->init();
    const QString json = config->readSettings();
    // The blank after the colon belongs to the indented form; compact JSON text would not match.
    EXPECT_TRUE(json.contains(QStringLiteral("\"VersionName\": \"1.0.0.0\""))) << json.toStdString();
    EXPECT_TRUE(json.contains(QStringLiteral("\"Locale\": \"gb\"")));
}

TEST_F(ConfigTest, PathGettersNameTheCacheFolderFiles)
{
    const QString cache = m_home.path() + QStringLiteral("/.cache/halvor/DorvanClient");
    EXPECT_EQ(Config::GetCachePath(), cache);
    EXPECT_EQ(Config::GetBrowserConfigFilePath(), cache + QStringLiteral("/data/BrowserConfig.json"));
    EXPECT_EQ(Config::GetBrowserHomeZipFilePath(), cache + QStringLiteral("/data/home.zip"));

    // Without a data folder the path is still answered, but nothing is created.
    EXPECT_EQ(Config::GetConfigFilePath(), cache + QStringLiteral("/data/Config.json"));
    EXPECT_FALSE(QFile::exists(cache + QStringLiteral("/data/Config.json")));

    // The getter creates the file but not its folder, so the folder has to exist first.
    ASSERT_TRUE(QDir().mkpath(cache + QStringLiteral("/data")));
    EXPECT_EQ(Config::GetConfigFilePath(), cache + QStringLiteral("/data/Config.json"));
    QFile created(cache + QStringLiteral("/data/Config.json"));
    ASSERT_TRUE(created.exists());
    EXPECT_EQ(created.size(), 0);

    // An existing file is left as it is.
    ASSERT_TRUE(created.open(QIODevice::WriteOnly));
    // These are 15 bytes, the size expected below; a getter that emptied an existing file would
    // leave 0.
    created.write("{\"baseCDN\":\"x\"}");
    created.close();
    Config::GetConfigFilePath();
    EXPECT_EQ(QFileInfo(created).size(), 15);
}

TEST_F(ConfigTest, AppConfigValuesNeedATopLevelObject)
{
    Config *config = Config::GetInstance();
    const QString path = m_home.path() + QStringLiteral("/.cache/halvor/DorvanClient/config.json");
    EXPECT_TRUE(config->getAppConfigValues().isEmpty());  // missing

    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    // An array, plain words, an empty file, a lone string and an object cut short: each gives the
    // same empty map as a missing file.
    const QByteArray notObjects[] = {"[1,2,3]", "not json", "", "\"text\"", "{\"version\":"};
    for (const QByteArray &content : notObjects) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        EXPECT_TRUE(config->getAppConfigValues().isEmpty()) << content.constData();
    }

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"({"version":"1.2.3","software_key":"ABCDEF0123456789","urlprefix":"https://u.test/",)"
               R"("checkUpdateUrl":"https://c.test/","extra":7})");
    file.close();
    const QVariantMap values = config->getAppConfigValues();
    EXPECT_EQ(values.value(QStringLiteral("version")).toString(), QStringLiteral("1.2.3"));
    EXPECT_EQ(values.value(QStringLiteral("software_key")).toString(), QStringLiteral("ABCDEF0123456789"));
    EXPECT_EQ(values.value(QStringLiteral("urlprefix")).toString(), QStringLiteral("https://u.test/"));
    EXPECT_EQ(values.value(QStringLiteral("checkUpdateUrl")).toString(), QStringLiteral("https://c.test/"));
    // Numbers keep their type, and members the client does not know are passed on, which is why
    // five are counted below.
    EXPECT_EQ(values.value(QStringLiteral("extra")).toInt(), 7);
    EXPECT_EQ(values.size(), 5);
}

// A configuration file far beyond its few members is not read (parsing it whole would hold the
// main thread and several times its size in memory); one at the limit still is.
TEST_F(ConfigTest, AppConfigOverTheLimitIsNotRead)
{
    Config *config = Config::GetInstance();
    const QString path = m_home.path() + QStringLiteral("/.cache/halvor/DorvanClient/config.json");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    // The object takes 19 bytes, so the first case adds 1048557 blanks to reach the limit of
    // 1048576.
    const QByteArray object = R"({"version":"1.2.3"})";
    // The limit itself is still read, one byte more is refused, and so is a file of 64 MiB.
    const struct {
        qint64 size;
        bool read;
    } cases[] = {{kMaxJsonConfigFileBytes, true}, {kMaxJsonConfigFileBytes + 1, false}, {qint64(64) << 20, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Blanks after the object keep it valid JSON of the size wanted.
        const QByteArray text = object + QByteArray(int(c.size - object.size()), ' ');
        ASSERT_EQ(file.write(text), text.size());
        file.close();
        // A new capture for each size, so the line logged for one refused file is not counted for
        // the next.
        testsupport::LogCapture log;
        EXPECT_EQ(config->getAppConfigValues().value(QStringLiteral("version")).toString(),
                  c.read ? QStringLiteral("1.2.3") : QString());
        // Holds in both directions: a refused file must be logged, and one that is read must not
        // be.
        EXPECT_EQ(log.text().contains(QStringLiteral("not read")), !c.read) << log.text().toStdString();
    }
}

TEST_F(ConfigTest, HomeFolderFallsBackToThePasswordDatabase)
{
    // getpwuid() answers a pointer into static storage that a later call may overwrite, so the
    // folder is copied into a QString before homeFolder() runs.
    const struct passwd *entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    const QString databaseHome = QFile::decodeName(entry->pw_dir);

    ::unsetenv("HOME");
    EXPECT_EQ(DataPaths::homeFolder(), databaseHome);
    EXPECT_EQ(Config::GetCachePath(), databaseHome + QStringLiteral("/.cache/halvor/DorvanClient"));
    ::setenv("HOME", "", 1);
    EXPECT_EQ(DataPaths::homeFolder(), databaseHome);
    ::setenv("HOME", "/srv/someone/", 1);
    // The trailing slash is dropped, otherwise the cache path would contain "//". The folder need
    // not exist, since only text is put together.
    EXPECT_EQ(DataPaths::homeFolder(), QStringLiteral("/srv/someone"));
    EXPECT_EQ(Config::GetCachePath(), QStringLiteral("/srv/someone/.cache/halvor/DorvanClient"));
}

TEST_F(ConfigTest, DataFileLayout)
{
    const QString cache = m_home.path() + QStringLiteral("/.cache/halvor/DorvanClient");
    EXPECT_EQ(DataPaths::settingsFile(), cache + QStringLiteral("/data/profile.ini"));
    EXPECT_EQ(DataPaths::timeLineFile(), cache + QStringLiteral("/data/TimeLine.txt"));
    EXPECT_EQ(DataPaths::downloadRecordFile(), cache + QStringLiteral("/data/downloaded.dat"));
    // Month and day are padded to two digits.
    EXPECT_EQ(DataPaths::logFile(QDate(2026, 3, 4)), cache + QStringLiteral("/data/client-2026-03-04.log"));
    EXPECT_EQ(DataPaths::clientCertFlagFile(), cache + QStringLiteral("/data/useClientCerSSL.json"));
    EXPECT_EQ(DataPaths::updateFolder(), cache + QStringLiteral("/data/update/"));
    EXPECT_EQ(DataPaths::appConfigFile(), cache + QStringLiteral("/config.json"));
    EXPECT_EQ(DataPaths::netInfoFile(), cache + QStringLiteral("/config/NetInfo.txt"));
    EXPECT_EQ(DataPaths::netInfoFinishedFile(), cache + QStringLiteral("/config/NetInfoFinished"));
    EXPECT_EQ(DataPaths::sdkDataFolder(), cache + QStringLiteral("/sse"));

    // Only the whole names "." and ".." are refused, so "..a" passes. "\x7f" and "\xc2\x85"
    // (U+0085 in UTF-8) are control characters outside the range below the blank.
    const struct { const char *host; const char *file; } stores[] = {
        {"ebank.dorvan.test", "/config/local_ebank.dorvan.test.json"},
        {"127.0.0.1", "/config/local_127.0.0.1.json"},
        {"..a", "/config/local_..a.json"},
        {"银行.test", "/config/local_银行.test.json"},
        // A host that could name another store or leave the folder is refused whole.
        {"x/ebank.dorvan.test", nullptr}, {"../../etc/passwd", nullptr}, {"a\\b", nullptr},
        {"a\tb", nullptr}, {"a\nb", nullptr}, {"a\x7f", nullptr}, {"a\xc2\x85", nullptr},
        {"..", nullptr}, {".", nullptr}, {"", nullptr}, {"a/..", nullptr},
    };
    // A null file in a row stands for the empty answer. The table cannot carry a NUL, because
    // fromUtf8() stops at the first one, so that host is built separately after the loop.
    for (const auto &row : stores) {
        const QString expected = row.file ? cache + QString::fromUtf8(row.file) : QString();
        EXPECT_EQ(DataPaths::hostStoreFile(QString::fromUtf8(row.host)), expected) << row.host;
    }
    // NUL inside the host text.
    EXPECT_EQ(DataPaths::hostStoreFile(QStringLiteral("ebank.dorvan.test") + QChar(0) + QStringLiteral("x")), QString());
}
