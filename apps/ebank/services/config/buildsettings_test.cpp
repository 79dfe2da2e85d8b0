/*
 * Checks how an INI text becomes typed settings: which values are taken as written, which fall
 * back to a default, and which are dropped with a log line. The tests write small files into a
 * temporary folder, load them through the fixture and compare the accessors, while two others
 * examine the shipped halvor.ini and its copy in the application folder. Files are loaded through
 * the constructor with an explicit path, since instance() reads only once per process. Every
 * load() replaces the captured log, so a check on log() has to come before the next load().
 */
#include "apps/ebank/services/config/buildsettings.h"
#include "testsupport/log_capture.h"
#include "testsupport/test_environment.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Gives each test its own temporary folder, file counter and captured log. GoogleTest builds a new
// fixture object for every test, so numbering restarts at 1 in an empty folder and no file is
// shared between tests.
class BuildSettingsTest : public ::testing::Test
{
protected:
    // A new file each time: QSettings caches a file it has read by path, size and time.
    QString writeSettings(const QByteArray &body)
    {
        // The counter goes up before use, giving halvor-1.ini, halvor-2.ini and so on, so two
        // bodies written by one test don't share a path that QSettings may have cached.
        const QString path = m_dir.path() + QStringLiteral("/halvor-%1.ini").arg(++m_files);
        QFile file(path);
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The bytes may still be buffered here; the QFile destructor flushes and closes the file
        // on return, before any caller loads it.
        file.write(body);
        return path;
    }

    // Loads the file while capturing the log lines it produces.
    BuildSettings load(const QString &path)
    {
        // The capture has to exist before the constructor runs, since that is where the file is
        // read and rejected keys are reported.
        testsupport::LogCapture capture;
        BuildSettings settings(path);
        m_log = capture.text();
        return settings;
    }

    // Holds the lines of the latest load() only; settings built directly with the constructor
    // leave it unchanged.
    QString log() const { return m_log; }

    QTemporaryDir m_dir;
    int m_files = 0;
    QString m_log;
};

// A body with the text settings filled in and trustedHosts left empty, so that its default is
// used. Tests edit it as text: one replaces the exact line "trustedHosts=\n", another appends
// lines at the end. It must therefore keep that line, end in a newline and stay within the single
// [General] section. The token is quoted with escaped inner quotes, so its comma and quote
// characters are read as part of one value.
const QByteArray kComplete =
    "[General]\n"
    "contentNetworkHost=cdn.example.test\n"
    "pageArchivePassword=ABCDEFGHIJ0123456789kl\n"
    "defaultHomeZipPassword=HomeZipPassword0123456\n"
    "ebankingOrigin=https://bank.example.test\n"
    "g_bank_domain_pro=home.example.test\n"
    "g_page_homezip=https://home.example.test/home/index.html\n"
    "check_netBankUrl_pre=https://home.example.test/pbank/\n"
    "g_downloadconfig_url=https://cdn.example.test/BrowserConfig.json\n"
    "g_kDefaultInterfaceDomain=https://up.example.test/upgrade/gmapi/api/v2/\n"
    "g_clientDownloadPage=https://dl.example.test/setup.pkg\n"
    "software_key=ABCDEFGH12345678\n"
    "g_keyConfigFile=0123456789abcdef\n"
    "keyConfigFileZQ=fedcba9876543210\n"
    "publicAddressPageUrl=https://ip.example.test/\n"
    "crashUploadUrl=https://as.example.test/Assistant_Manage_DLRB_Local/dmpupload\n"
    "uploadClientId=1234567890\n"
    "uploadTokenText=\"token=f(\\\"a\\\",\\\"b\\\");\"\n"
    "uploadPlainValue=12345678901234\n"
    "preferredClientCertSerials=1111111111, 2222222222\n"
    "trustedHosts=\n";

}  // namespace

TEST_F(BuildSettingsTest, EnvironmentVariableNamesTheFile)
{
    const QString path = writeSettings(kComplete);
    // An unset variable reads as an empty array here and is put back as an empty one at the end.
    // Both states lead settingsFilePath() to the same file, as the checks below show.
    const QByteArray old = qgetenv("HALVOR_SETTINGS");
    ::setenv("HALVOR_SETTINGS", QFile::encodeName(path).constData(), 1);
    EXPECT_EQ(BuildSettings::settingsFilePath(), path);
    // Builds a fresh object, because instance() would keep whatever file it read first and not
    // follow the changed variable.
    EXPECT_EQ(BuildSettings(BuildSettings::settingsFilePath()).contentNetworkHost(),
              QStringLiteral("cdn.example.test"));
    ::unsetenv("HALVOR_SETTINGS");
    EXPECT_EQ(BuildSettings::settingsFilePath(), QCoreApplication::applicationDirPath() + QStringLiteral("/halvor.ini"));
    ::setenv("HALVOR_SETTINGS", "", 1);
    // A variable that is set but empty counts as unset; otherwise the path would be empty and no
    // file would load.
    EXPECT_EQ(BuildSettings::settingsFilePath(), QCoreApplication::applicationDirPath() + QStringLiteral("/halvor.ini"));
    ::setenv("HALVOR_SETTINGS", old.constData(), 1);
}

TEST_F(BuildSettingsTest, ReadsEverySetting)
{
    const BuildSettings s = load(writeSettings(kComplete));
    ASSERT_TRUE(s.isLoaded());
    EXPECT_EQ(s.contentNetworkHost(), QStringLiteral("cdn.example.test"));
    EXPECT_EQ(s.pageArchivePassword(), QStringLiteral("ABCDEFGHIJ0123456789kl"));
    EXPECT_EQ(s.defaultHomeZipPassword(), QStringLiteral("HomeZipPassword0123456"));
    EXPECT_EQ(s.ebankingOrigin(), QStringLiteral("https://bank.example.test"));
    EXPECT_EQ(s.bankDomainPro(), QStringLiteral("home.example.test"));
    EXPECT_EQ(s.pageHomeZip(), QStringLiteral("https://home.example.test/home/index.html"));
    EXPECT_EQ(s.checkNetBankUrlPre(), QStringLiteral("https://home.example.test/pbank/"));
    EXPECT_EQ(s.downloadConfigUrl(), QStringLiteral("https://cdn.example.test/BrowserConfig.json"));
    EXPECT_EQ(s.defaultInterfaceDomain(), QStringLiteral("https://up.example.test/upgrade/gmapi/api/v2/"));
    EXPECT_EQ(s.clientDownloadPage(), QStringLiteral("https://dl.example.test/setup.pkg"));
    EXPECT_EQ(s.softwareKey(), QStringLiteral("ABCDEFGH12345678"));
    EXPECT_EQ(s.keyConfigFile(), QStringLiteral("0123456789abcdef"));
    // Both accessors return the same member, so a change of one key is a change of the other.
    EXPECT_EQ(s.keyHostFile(), s.keyConfigFile());
    EXPECT_EQ(s.keyConfigFileZQ(), QStringLiteral("fedcba9876543210"));
    EXPECT_EQ(s.publicAddressPageUrl(), QStringLiteral("https://ip.example.test/"));
    EXPECT_EQ(s.crashUploadUrl(), QStringLiteral("https://as.example.test/Assistant_Manage_DLRB_Local/dmpupload"));
    EXPECT_EQ(s.uploadClientId(), QStringLiteral("1234567890"));
    // The INI quoting is gone: the outer quotes are removed and each \" has become a plain quote.
    EXPECT_EQ(s.uploadTokenText(), QStringLiteral("token=f(\"a\",\"b\");"));
    EXPECT_EQ(s.uploadPlainValue(), QStringLiteral("12345678901234"));
    // The file has a space after the comma; entries are expected without it.
    EXPECT_EQ(s.preferredClientCertSerials(), (QStringList{QStringLiteral("1111111111"), QStringLiteral("2222222222")}));
    // The setting is empty, so the list is derived in this order: content network host, bank host,
    // then the host part of the e-banking origin without its scheme.
    EXPECT_EQ(s.trustedHosts(), (QStringList{QStringLiteral("cdn.example.test"), QStringLiteral("home.example.test"),
                                             QStringLiteral("bank.example.test")}));
    // The log still belongs to the load at the top of this test; even an accepted key must not
    // appear in it.
    EXPECT_FALSE(log().contains(QStringLiteral("0123456789abcdef")));
}

// Covers the three cases of a missing key, which kComplete doesn't contain, a different word and
// "true".
TEST_F(BuildSettingsTest, ArchiveSchemeFallbackOnlyWhenSetToTrue)
{
    EXPECT_FALSE(load(writeSettings(kComplete)).archiveSchemeFallback());
    EXPECT_FALSE(load(writeSettings("[General]\narchiveSchemeFallback=no\n")).archiveSchemeFallback());
    EXPECT_TRUE(load(writeSettings("[General]\narchiveSchemeFallback=true\n")).archiveSchemeFallback());
}

TEST_F(BuildSettingsTest, TrustedHostsFromTheSettingWhenGiven)
{
    QByteArray body = kComplete;
    // The space before b.test and the empty entry between the two commas must both disappear,
    // leaving three hosts. An empty entry kept in the list would be a host name that matches
    // nothing meaningful.
    body.replace("trustedHosts=\n", "trustedHosts=a.test, b.test,,c.test\n");
    EXPECT_EQ(load(writeSettings(body)).trustedHosts(),
              (QStringList{QStringLiteral("a.test"), QStringLiteral("b.test"), QStringLiteral("c.test")}));
    // Works on the body already changed above, so the search text must be that new line exactly.
    // With a single host and no comma, QSettings returns a plain string instead of a list, and the
    // result must still be a list of one.
    body.replace("trustedHosts=a.test, b.test,,c.test\n", "trustedHosts=only.test\n");
    EXPECT_EQ(load(writeSettings(body)).trustedHosts(), QStringList{QStringLiteral("only.test")});

    // Empty setting and the bank host equal to the origin's host: no duplicates.
    EXPECT_EQ(load(writeSettings("[General]\ncontentNetworkHost=cdn.test\ng_bank_domain_pro=bank.test\n"
                                 "ebankingOrigin=https://bank.test\n"))
                  .trustedHosts(),
              (QStringList{QStringLiteral("cdn.test"), QStringLiteral("bank.test")}));
}

TEST_F(BuildSettingsTest, WrongSm4KeysAreAbsentAndLoggedByNameOnly)
{
    // A key must be 16 characters and also 16 bytes. Sixteen Chinese characters pass a count of
    // characters but take 48 bytes, while "é" with 14 ASCII characters makes 16 bytes from only 15
    // characters, so neither count is enough by itself.
    const struct { const char *value; bool accepted; } cases[] = {
        {"0123456789abcdef", true},
        {"0123456789abcde", false},     // 15
        {"0123456789abcdef0", false},   // 17
        {"", false},
        {"密钥密钥密钥密钥密钥密钥密钥密钥", false},  // 16 characters, 48 bytes
        {"é123456789abcde", false},        // 15 characters, 16 bytes
        {"é123456789abcdef", false},       // 16 characters, 17 bytes
    };
    for (const auto &row : cases) {
        for (const char *key : {"g_keyConfigFile", "keyConfigFileZQ"}) {
            const QString value = QString::fromUtf8(row.value);
            const BuildSettings s = load(writeSettings(QByteArray("[General]\n") + key + "=" + row.value + "\n"));
            // The name is wrapped in a QByteArray to compare its text; comparing two char pointers
            // would compare addresses.
            const QString loaded = QByteArray(key) == "g_keyConfigFile" ? s.keyConfigFile() : s.keyConfigFileZQ();
            EXPECT_EQ(loaded, row.accepted ? value : QString()) << key << " " << row.value;
            // The empty value is included: a key without a value is also reported by name.
            if (!row.accepted) {
                EXPECT_TRUE(log().contains(QLatin1String(key))) << key << " " << row.value;
            }
            // Every string contains the empty string, so the check below would fail for the empty
            // row.
            if (!value.isEmpty()) {
                EXPECT_FALSE(log().contains(value)) << log().toStdString();
            }
        }
    }
}

TEST_F(BuildSettingsTest, MissingFileGivesEmptySettings)
{
    const BuildSettings s = load(m_dir.path() + QStringLiteral("/absent.ini"));
    EXPECT_FALSE(s.isLoaded());
    EXPECT_TRUE(s.contentNetworkHost().isEmpty());
    EXPECT_TRUE(s.keyConfigFile().isEmpty());
    // With no hosts to derive from, the default list has no entries at all, not a few empty ones.
    EXPECT_TRUE(s.trustedHosts().isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("absent.ini")));
}

TEST_F(BuildSettingsTest, UnquotedCommasStayOneText)
{
    const BuildSettings s = load(writeSettings("[General]\npublicAddressPageUrl=https://ip.test/?a=1,b=2\n"));
    EXPECT_EQ(s.publicAddressPageUrl(), QStringLiteral("https://ip.test/?a=1,b=2"));
}

// The settings file that ships with the client: every value present and in its form.
TEST_F(BuildSettingsTest, ShippedFileHoldsWellFormedPlaceholders)
{
    const QString path = testsupport::sourceDir() + QStringLiteral("/resources/halvor.ini");
    const BuildSettings s = load(path);
    ASSERT_TRUE(s.isLoaded()) << path.toStdString();
    // A rejected value would leave a log line, so this also shows that the shipped keys have the
    // accepted form.
    EXPECT_FALSE(log().contains(QStringLiteral("BuildSettings"))) << log().toStdString();

    // Tests the whole value. The group keeps any alternation in the pattern between the anchors,
    // and \z, unlike $, doesn't accept a trailing newline.
    const auto matches = [](const QString &value, const char *pattern) {
        return QRegularExpression(QStringLiteral("\\A(?:%1)\\z").arg(QLatin1String(pattern))).match(value).hasMatch();
    };
    EXPECT_TRUE(matches(s.contentNetworkHost(), "[a-z0-9.-]+\\.test"));
    EXPECT_TRUE(matches(s.pageArchivePassword(), "[A-Za-z0-9]{22}"));
    EXPECT_TRUE(matches(s.defaultHomeZipPassword(), "[A-Za-z0-9]{22}"));
    EXPECT_NE(s.defaultHomeZipPassword(), s.pageArchivePassword());
    EXPECT_TRUE(matches(s.ebankingOrigin(), "https://[a-z0-9.-]+\\.test"));
    EXPECT_TRUE(matches(s.bankDomainPro(), "[a-z0-9.-]+\\.test"));
    // The home page and the net bank prefix must lie on the configured bank host, so changing that
    // host in the file means changing these addresses with it.
    EXPECT_EQ(s.pageHomeZip(), QStringLiteral("https://") + s.bankDomainPro() + QStringLiteral("/home/index.html"));
    EXPECT_EQ(s.checkNetBankUrlPre(), QStringLiteral("https://") + s.bankDomainPro() + QStringLiteral("/pbank/"));
    EXPECT_EQ(QUrl(s.downloadConfigUrl()).host(), s.contentNetworkHost());
    EXPECT_EQ(QUrl(s.downloadConfigUrl()).path(),
              QStringLiteral("/pbank/filefs/public/801/pbank/A02/client/prod/BrowserConfig.json"));
    EXPECT_TRUE(s.defaultInterfaceDomain().endsWith(QStringLiteral("/upgrade/gmapi/api/v2/")));
    EXPECT_EQ(QUrl(s.clientDownloadPage()).path(),
              QStringLiteral("/setup/download/gm/86/mac/801/VavevoDirizozazud.pkg"));
    EXPECT_TRUE(matches(s.softwareKey(), "[A-Z0-9]{16}"));
    // A key of wrong length is loaded as empty, so a size of 16 means it was accepted.
    EXPECT_EQ(s.keyConfigFile().size(), 16);
    EXPECT_EQ(s.keyConfigFileZQ().size(), 16);
    EXPECT_TRUE(s.crashUploadUrl().endsWith(QStringLiteral("/Assistant_Manage_DLRB_Local/dmpupload")));
    EXPECT_TRUE(matches(s.uploadClientId(), "[0-9]{10}"));
    EXPECT_TRUE(matches(s.uploadPlainValue(), "[0-9]{14}"));
    // Fatal on mismatch, because at(140) below needs a text of at least 141 characters.
    ASSERT_EQ(s.uploadTokenText().size(), 166);
    EXPECT_TRUE(s.uploadTokenText().startsWith(QStringLiteral("token=")));
    EXPECT_TRUE(s.uploadTokenText().endsWith(QLatin1Char(';')));
    EXPECT_EQ(s.uploadTokenText().at(140), QLatin1Char('"'));  // closing quote of the key ends the first 141
    EXPECT_EQ(s.preferredClientCertSerials(),
              (QStringList{QStringLiteral("1057194439"), QStringLiteral("1311590291"), QStringLiteral("1057185301"),
                           QStringLiteral("1486219547"), QStringLiteral("1486219548")}));
    for (const QString &url : {s.pageHomeZip(), s.downloadConfigUrl(), s.defaultInterfaceDomain(),
                               s.clientDownloadPage(), s.publicAddressPageUrl(), s.crashUploadUrl()}) {
        EXPECT_EQ(QUrl(url).scheme(), QStringLiteral("https")) << url.toStdString();
        // The top-level domain .test is reserved for testing, so these addresses can't belong to a
        // real site.
        EXPECT_TRUE(QUrl(url).host().endsWith(QStringLiteral(".test"))) << url.toStdString();
    }
    EXPECT_EQ(s.trustedHosts().size(), 2);  // content host, bank host = origin host

    // The archive packer reads these keys as plain lines.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The newline in front ties the match to the start of a line, so a longer key ending in the
    // same name doesn't count. The one behind excludes quotes, trailing spaces and, as the file is
    // opened without text mode, CRLF line ends.
    EXPECT_TRUE(text.contains(QStringLiteral("\ncontentNetworkHost=") + s.contentNetworkHost() + QLatin1Char('\n')));
    EXPECT_TRUE(text.contains(QStringLiteral("\npageArchivePassword=") + s.pageArchivePassword() + QLatin1Char('\n')));
    EXPECT_TRUE(
        text.contains(QStringLiteral("\ndefaultHomeZipPassword=") + s.defaultHomeZipPassword() + QLatin1Char('\n')));
}

TEST_F(BuildSettingsTest, ApplicationFolderCopyMatchesTheSource)
{
    QFile source(testsupport::sourceDir() + QStringLiteral("/resources/halvor.ini"));
    QFile copy(testsupport::appDir() + QStringLiteral("/halvor.ini"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // Both opens are fatal on failure; two unopened files would each read as empty and compare
    // equal.
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << copy.fileName().toStdString();
    // Compared byte by byte, since the application folder's copy is the one loaded when
    // HALVOR_SETTINGS isn't set, while the test above examines the source file.
    EXPECT_EQ(source.readAll(), copy.readAll());
}

// A request time limit that is no positive number keeps the 30 s default; the plug-in's
// settings are empty unless given, so its start is skipped.
TEST_F(BuildSettingsTest, UpdateRequestTimeLimitAndPasswordPlugin)
{
    EXPECT_EQ(load(writeSettings("[General]\n")).updateRequestTimeoutMs(), 30000);
    // Zero, a negative number, a word and an empty value all give the default instead of a request
    // that has no time or no limit.
    for (const char *bad : {"0", "-5", "soon", ""}) {
        EXPECT_EQ(load(writeSettings(QByteArray("[General]\nupdateRequestTimeoutMs=") + bad + "\n"))
                      .updateRequestTimeoutMs(),
                  30000)
            << bad;
    }
    const BuildSettings s = load(writeSettings("[General]\nupdateRequestTimeoutMs=1500\n"
                                               "passwordPluginProcessName=PwdInput\n"
                                               "passwordPluginStartCommand=/opt/pwd/guard --quiet\n"));
    EXPECT_EQ(s.updateRequestTimeoutMs(), 1500);
    EXPECT_EQ(s.passwordPluginProcessName(), QStringLiteral("PwdInput"));
    // The command stays one text, arguments included; loading doesn't split it.
    EXPECT_EQ(s.passwordPluginStartCommand(), QStringLiteral("/opt/pwd/guard --quiet"));
    EXPECT_TRUE(load(writeSettings("[General]\n")).passwordPluginStartCommand().isEmpty());
}

// Download limits in MiB: a value that is no positive number keeps the default; the package
// hosts default to the client download page's host.
TEST_F(BuildSettingsTest, DownloadLimitsAndPackageHosts)
{
    // Only the host of the download page is used for the default list; its scheme, path and file
    // name are dropped.
    const BuildSettings none = load(writeSettings("[General]\ng_clientDownloadPage=https://dl.bank.test/x/c.pkg\n"));
    EXPECT_EQ(none.updatePackageMaxBytes(), qint64(1024) << 20);
    EXPECT_EQ(none.contentDownloadMaxBytes(), qint64(128) << 20);
    EXPECT_EQ(none.updatePackageHosts(), QStringList{QStringLiteral("dl.bank.test")});
    // "1.5" is in the list because limits are whole MiB: a fraction isn't rounded but gives the
    // default.
    for (const char *bad : {"0", "-5", "big", "", "1.5"}) {
        const BuildSettings s = load(writeSettings(QByteArray("[General]\nupdatePackageMaxMiB=") + bad +
                                                   "\ncontentDownloadMaxMiB=" + bad + "\n"));
        EXPECT_EQ(s.updatePackageMaxBytes(), qint64(1024) << 20) << bad;
        EXPECT_EQ(s.contentDownloadMaxBytes(), qint64(128) << 20) << bad;
    }
    const BuildSettings s = load(writeSettings("[General]\nupdatePackageMaxMiB=3\ncontentDownloadMaxMiB=2\n"
                                               "g_clientDownloadPage=https://dl.bank.test/x/c.pkg\n"
                                               "updatePackageHosts=pkg.bank.test, http://127.0.0.1:8080\n"));
    // The setting counts MiB and the accessor bytes: 3 << 20 is 3,145,728 and, for the content
    // limit, 2 << 20 is 2,097,152.
    EXPECT_EQ(s.updatePackageMaxBytes(), 3 << 20);
    EXPECT_EQ(s.contentDownloadMaxBytes(), 2 << 20);
    // Given hosts replace the default and aren't added to it: dl.bank.test is absent although the
    // download page is still set. The full origin keeps its scheme and port.
    EXPECT_EQ(s.updatePackageHosts(),
              (QStringList{QStringLiteral("pkg.bank.test"), QStringLiteral("http://127.0.0.1:8080")}));
}

TEST_F(BuildSettingsTest, CryptoSdkLibraryPathDefaultsToTheApplicationFolder)
{
    const QString folder = QCoreApplication::applicationDirPath();
    // The line is appended to kComplete as it stands, so it brings its own newline; an empty line
    // leaves the key out of the file.
    struct Case {
        QByteArray line;
        QString path;
    };
    // A missing key and an empty value both give the library in the application folder, a relative
    // path is joined to that folder, and an absolute path is kept unchanged.
    const Case cases[] = {
        {"", folder + QStringLiteral("/libGM-Dyld-mac.so")},
        {"cryptoSdkLibraryPath=\n", folder + QStringLiteral("/libGM-Dyld-mac.so")},
        {"cryptoSdkLibraryPath=sdk/libother.so\n", folder + QStringLiteral("/sdk/libother.so")},
        {"cryptoSdkLibraryPath=/opt/bank/libGM.so\n", QStringLiteral("/opt/bank/libGM.so")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(load(writeSettings(kComplete + c.line)).cryptoSdkLibraryPath(), c.path) << c.line.toStdString();
    // Without a settings file the client still finds the library beside it.
    EXPECT_EQ(load(m_dir.path() + QStringLiteral("/absent.ini")).cryptoSdkLibraryPath(),
              folder + QStringLiteral("/libGM-Dyld-mac.so"));
}
