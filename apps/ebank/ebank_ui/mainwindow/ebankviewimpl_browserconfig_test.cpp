// The main window's browser configuration: the refresh at construction, the first address and
// the home archive mapping handed to the context.
#include "apps/ebank/ebank_ui/mainwindow/ebankviewimpl.h"

#include "apps/ebank/services/config/datapaths.h"
#include "smcrypto/sm4_text.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/settings_environment.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const char kKey[] = "WinCfgKey0123456";
const char kBankHost[] = "bank.example.test";
const char kHomePage[] = "https://bank.example.test/home/index.html";

// The build settings; the configuration's address refuses connections.
QByteArray settingsLines()
{
    return QByteArray("g_keyConfigFile=") + kKey + "\ng_bank_domain_pro=" + kBankHost + "\ng_page_homezip=" +
           kHomePage + "\ng_downloadconfig_url=" +
           testsupport::LoopbackHttpServer::refusedUrl(QStringLiteral("/BrowserConfig.json")).toEncoded() + "\n";
}
::testing::Environment *const settingsEnvironment =
    ::testing::AddGlobalTestEnvironment(new testsupport::SettingsEnvironment(&settingsLines));

// Collects the debug lines written while it lives.
class DebugLines
{
public:
    DebugLines() { s_current = this, m_previous = qInstallMessageHandler(&DebugLines::handle); }
    ~DebugLines() { qInstallMessageHandler(m_previous), s_current = nullptr; }
    QStringList lines;

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        s_current->lines << message;
    }
    static DebugLines *s_current;
    QtMessageHandler m_previous;
};
DebugLines *DebugLines::s_current = nullptr;

void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QString configAppFile()
{
    return DataPaths::homeFolder() + QStringLiteral("/Documents/Halvor/Kestrum/config_app");
}

class MainWindowBrowserConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(DataPaths::cacheFolder()).removeRecursively();
        QFile::remove(configAppFile());
        DebugLines lines;
        view.reset(new EBankViewImpl(nullptr));
        bool settled = false;
        view->AfterStartupTasks([&] { settled = true; });
        EXPECT_FALSE(settled) << "the start-up download answers later";
        ASSERT_TRUE(QTest::qWaitFor([&] { return settled; }, 30000));
        startLines = lines.lines;
    }
    void TearDown() override { view.reset(); }

    std::unique_ptr<EBankViewImpl> view;
    QStringList startLines;
};

TEST_F(MainWindowBrowserConfigTest, ConstructionRefreshesTheConfiguration)
{
    // The tasks in their order: the refresh, then the version query, the plug-in and the report.
    const int refresh = startLines.indexOf(QStringLiteral("更新浏览器相关配置文件 start"));
    const int downloaded = startLines.indexOf(QStringLiteral("BrowserConfig.json 下载失败"));
    const int version = startLines.indexOf(QStringLiteral("检查版本的禁用 start"));
    const int plugin = startLines.indexOf(QStringLiteral("启动密码控件进程 start"));
    const int report = startLines.indexOf(QStringLiteral("上报设备 start"));
    EXPECT_GE(refresh, 0);
    EXPECT_LT(refresh, downloaded);
    EXPECT_LT(downloaded, version);
    EXPECT_LT(version, plugin);
    EXPECT_LT(plugin, report);
    QFile flag(DataPaths::clientCertFlagFile());
    ASSERT_TRUE(flag.open(QIODevice::ReadOnly));
    EXPECT_EQ(flag.readAll(), QByteArray("{\"UseClientCertSSL\":0}"));
    QFile timeLine(DataPaths::timeLineFile());
    ASSERT_TRUE(timeLine.open(QIODevice::ReadOnly));
    EXPECT_TRUE(timeLine.readAll().contains("config file invalid, both copy init"));
}

TEST_F(MainWindowBrowserConfigTest, FirstUrlIsConfigAppAddressElseTheHomePage)
{
    struct Case
    {
        const char *name;
        QByteArray configApp;  // null: no file
        std::wstring expected;
    } cases[] = {
        {"no config_app", QByteArray(), L"https://bank.example.test/home/index.html"},
        {"address set", "{\"address\":\"https://other.example.test/start\"}", L"https://other.example.test/start"},
        {"address empty", "{\"address\":\"\"}", L"https://bank.example.test/home/index.html"},
        {"address missing", "{\"other\":\"x\"}", L"https://bank.example.test/home/index.html"},
        {"address not a text", "{\"address\":7}", L"https://bank.example.test/home/index.html"},
        {"not JSON", "address=https://x.test", L"https://bank.example.test/home/index.html"},
    };
    for (const Case &c : cases) {
        QFile::remove(configAppFile());
        if (!c.configApp.isNull())
            writeAll(configAppFile(), c.configApp);
        std::wstring url = L"about:blank";
        view->GetUrlFromConfig(url);
        EXPECT_EQ(url, c.expected) << c.name;
    }
}

TEST_F(MainWindowBrowserConfigTest, HomeArchiveMappingOnlyFromADecryptableConfiguration)
{
    const std::wstring archive = QString(DataPaths::dataFolder() + QStringLiteral("/home.zip")).toStdWString();
    const auto encrypted = [](const char *json, const char *key = kKey) {
        return QByteArray::fromStdString(SM4EncString(std::string(key), std::string(json)));
    };
    struct Case
    {
        const char *name;
        QByteArray file;  // null: no configuration file
        bool mapped;
        std::wstring password;
    } cases[] = {
        {"no configuration", QByteArray(), false, L""},
        {"other key", encrypted("{\"homeZip\":{\"pwd\":\"p\"}}", "OtherKey01234567"), false, L""},
        {"ends with a line break", encrypted("{\"homeZip\":{\"pwd\":\"p\"}}") + "\n", false, L""},
        {"with password", encrypted("{\"homeZip\":{\"url\":\"u\",\"md5\":\"m\",\"pwd\":\"zip-pass\"}}"), true,
         L"zip-pass"},
        {"without homeZip", encrypted("{\"baseCDN\":\"x\"}"), true, L""},
    };
    for (const Case &c : cases) {
        QFile::remove(DataPaths::browserConfigFile());
        if (!c.file.isNull())
            writeAll(DataPaths::browserConfigFile(), c.file);
        std::wstring host = L"h", path = L"p", password = L"w";
        view->GetHomeZipInfoConfig(host, path, password);
        if (c.mapped) {
            EXPECT_EQ(host, L"bank.example.test") << c.name;
            EXPECT_EQ(path, archive) << c.name;
            EXPECT_EQ(password, c.password) << c.name;
        } else {
            EXPECT_EQ(host, L"h") << c.name;
            EXPECT_EQ(path, L"p") << c.name;
            EXPECT_EQ(password, L"w") << c.name;
        }
    }
}

}  // namespace
