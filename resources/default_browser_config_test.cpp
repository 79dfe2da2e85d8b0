// The default browser configuration that the build writes beside the client: it decrypts with
// the shipped key, names the shipped home archive by MD5 and password, and a first start
// without network takes both defaults.
#include "apps/ebank/ebank_ui/mainwindow/browserconfigrefresh.h"
#include "apps/ebank/ebank_ui/mainwindow/refreshandwait_test.h"
#include "apps/ebank/services/config/buildsettings.h"
#include "apps/ebank/services/config/datapaths.h"
#include "smcrypto/sm4_text.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/test_environment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Checks the BrowserConfig.json and home.zip in the application folder against the settings in
// halvor.ini. The configuration is decrypted and its address, hash and password are compared with
// the settings and the archive's bytes; its encList is then opened with a second key. The last
// test runs a refresh whose download is refused and compares the cached files with the defaults.
// readAll returns empty bytes for a file it cannot open, so the first test checks for emptiness
// before relying on the content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DefaultBrowserConfigTest : public ::testing::Test
{
protected:
    // The settings come from the source tree, the two files below from the application folder, so
    // the tests notice when the two sides drift apart.
    const BuildSettings settings{testsupport::sourceDir() + QStringLiteral("/resources/halvor.ini")};
    const QString configPath = testsupport::appDir() + QStringLiteral("/BrowserConfig.json");
    const QString homeZipPath = testsupport::appDir() + QStringLiteral("/home.zip");
};

TEST_F(DefaultBrowserConfigTest, DecryptsWithTheShippedKeyAndNamesTheShippedArchive)
{
    // Stops here because every later check takes its key or expected value from the settings.
    ASSERT_TRUE(settings.isLoaded());
    const QByteArray cipher = readAll(configPath);
    ASSERT_FALSE(cipher.isEmpty()) << configPath.toStdString();
    EXPECT_FALSE(cipher.contains('\n'));  // one line: a trailing line break would hide it
    // Any lower-case letter in the text makes this comparison fail.
    EXPECT_EQ(cipher, cipher.toUpper());

    const std::string plain = SM4DecString(settings.keyConfigFile().toStdString(), cipher.toStdString());
    QJsonParseError error;
    const QJsonObject config = QJsonDocument::fromJson(QByteArray::fromStdString(plain), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    // The client's own reader must give the same text as the direct decryption above.
    EXPECT_EQ(ebank_ui::DecryptBrowserConfigFile(configPath, settings.keyConfigFile()), plain);

    const QString host = settings.contentNetworkHost();
    // The setting holds the bare host; the configuration adds the scheme and a closing slash, and
    // both must be there.
    EXPECT_EQ(config.value(QStringLiteral("baseCDN")).toString(), QStringLiteral("https://") + host + QLatin1Char('/'));
    const QJsonObject homeZip = config.value(QStringLiteral("homeZip")).toObject();
    const QUrl zipUrl(homeZip.value(QStringLiteral("url")).toString());
    EXPECT_EQ(zipUrl.host(), host);
    EXPECT_EQ(zipUrl.path(), QStringLiteral("/pbank/filefs/public/801/pbank/A02/client/prod/home.zip"));
    const QByteArray zipBytes = readAll(homeZipPath);
    ASSERT_FALSE(zipBytes.isEmpty());
    // toHex writes lower-case digits, so the configuration must spell the hash in lower case too.
    EXPECT_EQ(homeZip.value(QStringLiteral("md5")).toString().toLatin1(),
              QCryptographicHash::hash(zipBytes, QCryptographicHash::Md5).toHex());
    const QString password = homeZip.value(QStringLiteral("pwd")).toString();
    EXPECT_EQ(password, settings.defaultHomeZipPassword());
    // The type is checked first because toBool also returns false for a missing or non-boolean
    // value.
    EXPECT_TRUE(config.value(QStringLiteral("useClientCerSSL")).isBool());
    EXPECT_FALSE(config.value(QStringLiteral("useClientCerSSL")).toBool());
    EXPECT_TRUE(config.value(QStringLiteral("encList")).isString());

    // The named password opens the shipped archive's home page.
    QProcess unzip;
    // -p writes the entry to standard output and -P passes the password. The arguments go as a
    // list without a shell, so the password needs no quoting. The unzip program must be installed.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), QStringLiteral("-P"), password, homeZipPath,
                                          QStringLiteral("home/index.html")});
    // Also false when the program could not be started.
    ASSERT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.exitCode(), 0);
    // A byte-for-byte match, so an edit to the source page requires the archive to be built again.
    EXPECT_EQ(unzip.readAllStandardOutput(),
              readAll(testsupport::sourceDir() + QStringLiteral("/resources/homepage/home/index.html")));
}

TEST_F(DefaultBrowserConfigTest, SdkConfigurationNamesTheSettingsApplicationUnderTheSdkKey)
{
    const std::string plain = SM4DecString(settings.keyConfigFile().toStdString(), readAll(configPath).toStdString());
    const QJsonObject config = QJsonDocument::fromJson(QByteArray::fromStdString(plain)).object();
    const std::string encList = config.value(QStringLiteral("encList")).toString().toStdString();
    ASSERT_FALSE(encList.empty());
    // Only the SDK key opens it.
    EXPECT_EQ(SM4DecString(settings.keyConfigFile().toStdString(), encList).find("Token"), std::string::npos);

    QJsonParseError error;
    // encList is itself encrypted text inside the decrypted configuration, so it takes a second
    // decryption, with keyConfigFileZQ, before it can be parsed.
    const QJsonDocument sdk = QJsonDocument::fromJson(
        QByteArray::fromStdString(SM4DecString(settings.keyConfigFileZQ().toStdString(), encList)), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    // Compares the whole key list, so an additional application fails as well as a missing one.
    ASSERT_EQ(sdk.object().keys(), QStringList{settings.defaultSdkAppId()});
    const QJsonObject application = sdk.object().value(settings.defaultSdkAppId()).toObject();
    EXPECT_EQ(application.value(QStringLiteral("BusinessID")).toString(), settings.defaultSdkBusinessId());
    EXPECT_EQ(application.value(QStringLiteral("KeyVersion")).toString(), settings.defaultSdkKeyVersion());
    EXPECT_EQ(application.value(QStringLiteral("Token")).toString(), settings.defaultSdkToken());
    // A missing JSON member reads as an empty string and would equal an empty setting, so the
    // comparisons above count only if the settings hold values.
    for (const QString &value : {settings.defaultSdkAppId(), settings.defaultSdkBusinessId(),
                                 settings.defaultSdkKeyVersion(), settings.defaultSdkToken()})
        EXPECT_FALSE(value.isEmpty());
}

TEST_F(DefaultBrowserConfigTest, FirstStartWithoutNetworkTakesTheDefaults)
{
    // Cached files from an earlier run would defeat the first start, so the folder goes before the
    // refresh.
    QDir(DataPaths::cacheFolder()).removeRecursively();
    ebank_ui::BrowserConfigSources sources;
    // A refused loopback address makes the download fail without depending on the machine's
    // network.
    sources.downloadConfigUrl =
        testsupport::LoopbackHttpServer::refusedUrl(QStringLiteral("/BrowserConfig.json")).toString();
    sources.configKey = settings.keyConfigFile();
    sources.defaultsFolder = testsupport::appDir();

    const ebank_ui::BrowserConfigRefreshResult r = mainwindowtest::RefreshAndWait(sources);
    // The state and the status text are checked together; the text says that both files were
    // copied.
    EXPECT_EQ(r.state, 3);
    EXPECT_EQ(r.homeZipStatus, QStringLiteral("download config failed and no exist, both copy from default."));
    EXPECT_EQ(readAll(DataPaths::browserConfigFile()), readAll(configPath));
    EXPECT_EQ(readAll(DataPaths::homeZipFile()), readAll(homeZipPath));
    // Shows that the cached configuration is readable with the key, which two equally empty files
    // would not.
    EXPECT_FALSE(ebank_ui::DecryptBrowserConfigFile(DataPaths::browserConfigFile(), settings.keyConfigFile()).empty());
}

}  // namespace
