// The real client, started as a new user: its first page, its archive page under the host's
// own address, a first page that cannot load, a first address that is a download, and its end
// on SIGTERM. The pages are read through the engine's remote debugging server on
// 127.0.0.1; the content-network host and every address of the settings lead to a loopback
// observer, which sees whatever the client fetches from the network.
#include "smcrypto/crypto_test_support.h"
#include "testsupport/client_page.h"
#include "testsupport/client_process.h"
#include "testsupport/devtools_client.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/test_environment.h"
#include "testsupport/test_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using testsupport::ClientProcess;
using testsupport::clientIsUp;
using testsupport::waitForClientPage;
using testsupport::DevToolsClient;
using testsupport::LoopbackHttpServer;

namespace {

// A loopback port held bound but never listening: connections are refused for as long as the
// test runs, and no other process can take the port meanwhile.
class RefusingPort
{
public:
    RefusingPort()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), size) == 0
            && ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &size) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~RefusingPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

QByteArray documentsConfig(const QString &address)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("address"), address}}).toJson();
}

// The first address: path on the content host, served from the shipped archive.
QByteArray archivePageConfig(const QString &path)
{
    return documentsConfig(QStringLiteral("http://") + ClientProcess::contentNetworkHost() + path);
}

bool requested(const LoopbackHttpServer &observer, const QString &path)
{
    for (const LoopbackHttpServer::Request &request : observer.requests()) {
        if (QUrl(QString::fromLatin1(request.target)).path() == path)
            return true;
    }
    return false;
}

class ClientE2eTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(observer.isListening());
        ASSERT_FALSE(ClientProcess::contentNetworkHost().isEmpty());
        // The content host and every address of the settings lead to the observer.
        ASSERT_TRUE(user.writeSettings(observer.port()));
        options.contentHostPort = observer.port();
        options.remoteDebugging = true;
    }

    // SIGTERM once the page is up: the client takes its quit path and ends with 0.
    void expectCleanEndOnSigterm(ClientProcess &client)
    {
        EXPECT_TRUE(client.running());
        client.signal(SIGTERM);
        EXPECT_EQ(client.waitForExit(60000), 0) << client.errorText().right(2000).toStdString();
        EXPECT_FALSE(QFileInfo::exists(user.socketPath()));
    }

    LoopbackHttpServer observer;
    ClientProcess::User user;
    ClientProcess::Options options;
};

TEST_F(ClientE2eTest, FirstPageComesFromTheShippedArchiveAndSigtermEndsTheRun)
{
    const QString pagePath = QStringLiteral("/halvor/dist/index.html");
    ASSERT_TRUE(user.writeDocumentsConfig(archivePageConfig(pagePath)));

    ClientProcess client(user, options);
    DevToolsClient::Page page;
    ASSERT_TRUE(waitForClientPage(client, pagePath, page));
    DevToolsClient devtools(client.devToolsPort());
    EXPECT_EQ(QUrl(page.url).host(), ClientProcess::contentNetworkHost());
    // The archive's page, whole: its title, and its style sheet read from the archive as well.
    EXPECT_EQ(devtools.waitForValue(page, QStringLiteral("document.readyState == 'complete' && document.title"),
                           QStringLiteral("Dorvan银行网上银行客户端")),
              QJsonValue(QStringLiteral("Dorvan银行网上银行客户端")));
    EXPECT_EQ(devtools.evaluate(page, QStringLiteral("Array.from(document.styleSheets).some("
                                                     "s => /css\\/common\\.css$/.test(s.href) && s.cssRules.length > 0)")),
              QJsonValue(true));
    // The content host leads to the observer, which would have served "not found": neither the
    // page nor its style sheet went to the network.
    EXPECT_FALSE(requested(observer, pagePath));
    EXPECT_FALSE(requested(observer, QStringLiteral("/halvor/dist/css/common.css")));
    // The start-up download of the browser configuration went to the settings' loopback address.
    EXPECT_TRUE(requested(observer, QStringLiteral("/pbank/filefs/public/801/pbank/A02/client/prod/BrowserConfig.json")));

    expectCleanEndOnSigterm(client);
}

// The archive page keeps its host's own address: its origin is the host's, and a same-origin
// fetch() of a path the archive lacks reaches the host's network with the page as referrer.
TEST_F(ClientE2eTest, ArchivePageKeepsItsHostsAddress)
{
    const QString pagePath = QStringLiteral("/halvor/dist/index.html");
    const QString host = QStringLiteral("http://") + ClientProcess::contentNetworkHost();
    ASSERT_TRUE(user.writeDocumentsConfig(documentsConfig(host + pagePath)));
    observer.setResponse(QStringLiteral("/halvor/api/probe"), LoopbackHttpServer::ok("probe answer", "text/plain"));

    ClientProcess client(user, options);
    DevToolsClient::Page page;
    ASSERT_TRUE(waitForClientPage(client, pagePath, page));
    DevToolsClient devtools(client.devToolsPort());

    EXPECT_EQ(devtools.waitForValue(page, QStringLiteral("document.readyState == 'complete' && location.origin"), host),
              QJsonValue(host));
    devtools.evaluate(page, QStringLiteral("fetch('../api/probe').then(r => r.text()).then(t => window.probe = t, "
                                           "e => window.probe = 'error ' + e); 0"));
    EXPECT_EQ(devtools.waitForValue(page, QStringLiteral("window.probe"), QStringLiteral("probe answer")),
              QJsonValue(QStringLiteral("probe answer")));
    EXPECT_FALSE(requested(observer, pagePath));
    for (const LoopbackHttpServer::Request &request : observer.requests()) {
        if (request.target == "/halvor/api/probe")
            EXPECT_EQ(request.header("Referer").toStdString(), QString(host + pagePath).toStdString());
    }

    expectCleanEndOnSigterm(client);
}

TEST_F(ClientE2eTest, AFirstAddressThatFailsShowsTheErrorPageWithTheEnginesCode)
{
    RefusingPort closed;
    ASSERT_NE(closed.port(), 0);
    LoopbackHttpServer::Response reset;
    reset.delivery = LoopbackHttpServer::Delivery::ResetBeforeHeaders;
    observer.setResponse(QStringLiteral("/reset"), reset);
    LoopbackHttpServer::Response empty;
    empty.delivery = LoopbackHttpServer::Delivery::CutBeforeHeaders;
    observer.setResponse(QStringLiteral("/empty"), empty);

    const struct {
        QString firstAddress;
        int code;  // as the client hands it to the page and as the user reads it
    } cases[] = {
        {QStringLiteral("http://127.0.0.1:%1/").arg(closed.port()), -102},  // ERR_CONNECTION_REFUSED
        {observer.url(QStringLiteral("/reset")).toString(), -101},          // ERR_CONNECTION_RESET
        {observer.url(QStringLiteral("/empty")).toString(), -324},          // ERR_EMPTY_RESPONSE
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.firstAddress.toStdString());
        ASSERT_TRUE(user.writeDocumentsConfig(documentsConfig(c.firstAddress)));
        ClientProcess client(user, options);
        DevToolsClient::Page page;
        ASSERT_TRUE(waitForClientPage(client, QStringLiteral("/halvor/dist/errorPage.html"), page));
        DevToolsClient devtools(client.devToolsPort());
        EXPECT_EQ(QUrl(page.url).host(), ClientProcess::contentNetworkHost());
        EXPECT_EQ(devtools.waitForValue(page, QStringLiteral("vue.errorCode"), c.code), QJsonValue(c.code));
        EXPECT_EQ(devtools.evaluate(page, QStringLiteral("document.getElementById('errorCode').textContent")),
                  QJsonValue(QString::number(c.code)));
        EXPECT_FALSE(requested(observer, QStringLiteral("/halvor/dist/errorPage.html")));

        expectCleanEndOnSigterm(client);
    }
}

// The main window's first page, the archive's index, ready for page calls.
class PageCommandsE2eTest : public ClientE2eTest
{
protected:
    void SetUp() override
    {
        ClientE2eTest::SetUp();
        ASSERT_TRUE(user.writeDocumentsConfig(archivePageConfig(pagePath)));
        client.reset(new ClientProcess(user, options));
        ASSERT_TRUE(waitForClientPage(*client, pagePath, page));
        devtools.reset(new DevToolsClient(client->devToolsPort()));
        ASSERT_EQ(devtools->waitForValue(page, QStringLiteral("document.readyState == 'complete' && typeof hvClient"),
                               QStringLiteral("object")),
                  QJsonValue(QStringLiteral("object")));
        // The document the calls come from, named for the test; the only one the window had.
        document = QUuid::createUuid().toString();
        devtools->evaluate(page, QStringLiteral("window.__document = '%1'; 0").arg(document));
        EXPECT_EQ(devtools->evaluate(page, QStringLiteral("history.length")), QJsonValue(1));
    }

    // Runs calls, a script whose promise gives an array, in the document SetUp found, and answers
    // that array once it is there. The client loads its first page once: the document that calls
    // is the one that answers.
    QJsonArray pageAnswers(const QString &calls)
    {
        devtools->evaluate(page, QStringLiteral("window.__answers = null; (") + calls +
                                     QStringLiteral(").then(v => { window.__answers = JSON.stringify(v); }); 0"));
        QJsonValue value;
        const bool answered = waitWhileRunning(
            [&] {
                value = devtools->evaluate(page, QStringLiteral("window.__answers"));
                return value.isString();
            },
            *client, 120000);
        EXPECT_TRUE(answered) << "no answer within two minutes; the client printed:\n"
                              << client->errorText().right(2000).toStdString();
        EXPECT_EQ(devtools->evaluate(page, QStringLiteral("window.__document")), QJsonValue(document))
            << "the client replaced the page that called";
        return QJsonDocument::fromJson(value.toString().toUtf8()).array();
    }

    const QString pagePath = QStringLiteral("/halvor/dist/index.html");
    std::unique_ptr<ClientProcess> client;
    std::unique_ptr<DevToolsClient> devtools;
    DevToolsClient::Page page;
    QString document;
};

TEST_F(PageCommandsE2eTest, SystemInformationAndIdentity)
{
    const QJsonArray answers = pageAnswers(QStringLiteral(
        "Promise.all([hvClient.calSM3('abc'), hvClient.getCapslockState(), hvClient.getClientInfo(),"
        " hvClient.getUUID(), hvClient.detectSystem()])"));
    ASSERT_EQ(answers.size(), 5) << QJsonDocument(answers).toJson().toStdString();
    EXPECT_EQ(answers[0], QJsonValue(QStringLiteral("66C7F0F462EEEDD9D1F2D46BDC10E4E24167C4875CF2F7A2297DA02B8F4BA8E0")));
    EXPECT_EQ(answers[1], QJsonValue(false));
    EXPECT_EQ(QJsonDocument::fromJson(answers[2].toString().toUtf8()).object().keys(),
              (QStringList{"clientVersion", "ip", "mac", "system", "systemUser", "xyz"}));
    EXPECT_EQ(answers[3].toString().size(), 32);
    EXPECT_TRUE(answers[4].toString().startsWith(QStringLiteral("操作系统版本：MAC OS;用户："))) << answers[4].toString().toStdString();
    expectCleanEndOnSigterm(*client);
}

TEST_F(PageCommandsE2eTest, ClientStorage)
{
    QJsonArray answers = pageAnswers(QStringLiteral(
        "hvClient.setClientLocalStorage('ebank.dorvan.test', '问候', '你好，银行')"
        ".then(() => hvClient.setClientLocalStorage('x/ebank.dorvan.test', '问候', 'other'))"
        ".then(() => hvClient.setClientSessionStorage('ebank.dorvan.test', 'k', '会话'))"
        ".then(() => hvClient.storeConfig('address', 'https://ebank.dorvan.test/pbank/首页'))"
        ".then(() => hvClient.storeConfig('optinalIp', '192.0.2.7'))"
        ".then(() => Promise.all([hvClient.getClientLocalStorage('ebank.dorvan.test', '问候'),"
        " hvClient.getClientLocalStorage('x/ebank.dorvan.test', '问候'),"
        " hvClient.getClientSessionStorage('ebank.dorvan.test', 'k'), hvClient.getConfig('address'),"
        " hvClient.storeConfig('downloadPath', '/tmp/autostart'), hvClient.getDownloadPath(),"
        " hvClient.getOptimalIpFromConfig(), hvClient.storeConfig('logsSaveDays', 30),"
        " hvClient.storeConfig('logsSaveDays', 'many')]))"));
    // A page stores settings, but the download folder stays the folder chooser's.
    ASSERT_EQ(answers.size(), 9) << QJsonDocument(answers).toJson().toStdString();
    const QJsonValue downloadPath = answers.takeAt(5);
    EXPECT_EQ(answers, (QJsonArray{QStringLiteral("你好，银行"), QString(), QStringLiteral("会话"),
                                   QStringLiteral("https://ebank.dorvan.test/pbank/首页"), false,
                                   QStringLiteral("192.0.2.7"), true, false}));
    EXPECT_NE(downloadPath, QJsonValue(QStringLiteral("/tmp/autostart")));

    // The store file is the compact object under the settings' store key, as OpenSSL reads it;
    // the refused host wrote nothing.
    const QString storeFolder = user.home() + QStringLiteral("/.cache/halvor/DorvanClient/config");
    QFile store(storeFolder + QStringLiteral("/local_ebank.dorvan.test.json"));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const std::string key =
        QSettings(user.settingsPath(), QSettings::IniFormat).value(QStringLiteral("g_keyConfigFile")).toString().toStdString();
    ASSERT_EQ(key.size(), 16u);
    const crypto_test::Bytes plain = crypto_test::opensslSm4(false, false, true, reinterpret_cast<const unsigned char *>(key.data()),
                                                             nullptr, crypto_test::fromHex(store.readAll().toStdString()));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(plain.data()), static_cast<int>(plain.size())),
              QStringLiteral("{\"问候\":\"你好，银行\"}").toUtf8());
    EXPECT_EQ(QDir(storeFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("local_ebank.dorvan.test.json")});
    expectCleanEndOnSigterm(*client);
}

// The shipped probe tool and plug-in installer as a built-in page reaches them: the bank's root
// (here a certificate of the system's store) is found, and the end of a plug-in installation
// (here of an empty plug-in folder) reaches the page of the main window.
TEST_F(ClientE2eTest, SecurityChecksAndPluginInstallationRunTheShippedTools)
{
    const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    ASSERT_FALSE(system.isEmpty()) << "no system trust store (ca-certificates)";
    const QByteArray fingerprint = system.last().digest(QCryptographicHash::Sha256).toHex();
    const QString plugins = user.home() + QStringLiteral("/plugins/");
    ASSERT_TRUE(QDir().mkpath(plugins));
    QString text = QString::fromUtf8(testsupport::fileContent(user.settingsPath()));
    text.replace(QRegularExpression(QStringLiteral("\\nbankRootCertSha256=[^\\n]*")),
                 QStringLiteral("\nbankRootCertSha256=") + QString::fromLatin1(fingerprint));
    text.replace(QRegularExpression(QStringLiteral("\\npluginPackageFolder=[^\\n]*")),
                 QStringLiteral("\npluginPackageFolder=") + plugins);
    testsupport::writeFile(user.settingsPath(), text.toUtf8());

    const QString pagePath = QStringLiteral("/halvor/dist/index.html");
    ASSERT_TRUE(user.writeDocumentsConfig(archivePageConfig(pagePath)));
    ClientProcess client(user, options);
    DevToolsClient::Page page;
    ASSERT_TRUE(waitForClientPage(client, pagePath, page));
    DevToolsClient devtools(client.devToolsPort());
    // The page objects come with the document; the first evaluation may see the one before.
    ASSERT_EQ(devtools.waitForValue(page, QStringLiteral("document.readyState == 'complete' && typeof hvClient"),
                           QStringLiteral("object")),
              QJsonValue(QStringLiteral("object")));

    ASSERT_EQ(devtools.evaluate(page, QStringLiteral(
        "(function () {"
        "  var r = window.results = {finished: 0};"
        "  hvClient.installAllPluginsFinished = function () { r.finished += 1; };"
        "  hvClient.checkCertChain('', 1).then(function (v) { r.cert = JSON.parse(v).chain_root_state; });"
        "  hvClient.checkFirewall().then(function (v) { r.firewall = typeof v; });"
        "  hvClient.getControlDebPath(1).then(function (v) { r.depend = v; });"
        "  hvClient.startInstallAllPlugins().then(function () { r.started = true; });"
        "  return true;"
        "})()")), QJsonValue(true));
    const QJsonObject expected{{QStringLiteral("finished"), 1},
                               {QStringLiteral("cert"), QStringLiteral("success")},
                               {QStringLiteral("firewall"), QStringLiteral("boolean")},
                               {QStringLiteral("depend"), QString(testsupport::appDir() + QStringLiteral("/depend/"))},
                               {QStringLiteral("started"), true}};
    // Members in name order, as Qt writes them.
    const QString results = QStringLiteral("JSON.stringify(window.results, Object.keys(window.results).sort())");
    const QJsonValue last = devtools.waitForValue(page, results,
                                         QString::fromUtf8(QJsonDocument(expected).toJson(QJsonDocument::Compact)), 60000);
    EXPECT_EQ(QJsonDocument::fromJson(last.toString().toUtf8()).object(), expected) << last.toString().toStdString();
    EXPECT_TRUE(client.waitForLine(QStringLiteral("驱动安装完成"), 10000));

    expectCleanEndOnSigterm(client);
}

// A page of the main window runs the crypto SDK commands against the stand-in library beside
// the client, with the SDK configuration of the default browser configuration.
TEST_F(ClientE2eTest, CryptoSdkCommandsWorkOnAFreshInstall)
{
    const QString pagePath = QStringLiteral("/halvor/dist/index.html");
    ASSERT_TRUE(user.writeDocumentsConfig(archivePageConfig(pagePath)));
    // Keys under [General] are the file's top level for QSettings.
    const QSettings settings(user.settingsPath(), QSettings::IniFormat);
    const QString appId = settings.value(QStringLiteral("defaultSdkAppId")).toString();
    const QString token = settings.value(QStringLiteral("defaultSdkToken")).toString();
    ASSERT_FALSE(appId.isEmpty());
    ASSERT_FALSE(token.isEmpty());

    ClientProcess client(user, options);
    DevToolsClient::Page page;
    ASSERT_TRUE(waitForClientPage(client, pagePath, page));
    EXPECT_TRUE(client.errorText().contains(QStringLiteral("Success to initialize Qorrin library")))
        << client.errorText().right(3000).toStdString();
    DevToolsClient devtools(client.devToolsPort());
    const QString ready = QStringLiteral("document.readyState == 'complete' && typeof hvClient");
    ASSERT_EQ(devtools.waitForValue(page, ready, QStringLiteral("object")), QJsonValue(QStringLiteral("object")));

    const QString script = QStringLiteral(
        "window.zqResult = '';"
        "(async function () {"
        "  var r = {};"
        "  try {"
        "    r.support = await hvClient.isSupportZQ();"
        "    r.init = await hvClient.zqInitEnv('%1', '');"
        "    r.key = await hvClient.zqSetAppKey();"
        "    r.packet = await hvClient.zqenEncryptByAppKey('转账 100.00 元');"
        "    r.plain = await hvClient.zqenDecryptByAppKey(r.packet);"
        "    r.mac = await hvClient.zqenSm3Hmac('payee=张三');"
        "    r.verified = await hvClient.zqHMacVerify('payee=张三', r.mac);"
        "    r.changed = await hvClient.zqHMacVerify('payee=李四', r.mac);"
        "  } catch (e) { r.error = String(e); }"
        "  window.zqResult = JSON.stringify(r);"
        "})();"
        "true").arg(appId);
    ASSERT_EQ(devtools.evaluate(page, script), QJsonValue(true));
    QJsonValue value;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        value = devtools.evaluate(page, QStringLiteral("window.zqResult"));
        if (!value.toString().isEmpty())
            break;
        ClientProcess::spin(200);
    }
    const QJsonObject r = QJsonDocument::fromJson(value.toString().toUtf8()).object();
    ASSERT_FALSE(r.isEmpty()) << value.toString().toStdString();
    EXPECT_EQ(r.value(QStringLiteral("support")), QJsonValue(false));  // every start writes "false"
    EXPECT_EQ(r.value(QStringLiteral("init")), QJsonValue(0)) << value.toString().toStdString();
    EXPECT_EQ(r.value(QStringLiteral("key")), QJsonValue(0));
    EXPECT_TRUE(r.value(QStringLiteral("packet")).toString().startsWith(QStringLiteral("001")));
    EXPECT_EQ(r.value(QStringLiteral("plain")), QJsonValue(QStringLiteral("转账 100.00 元")));
    EXPECT_EQ(r.value(QStringLiteral("mac")).toString().size(), 64);
    EXPECT_EQ(r.value(QStringLiteral("verified")), QJsonValue(QStringLiteral("0")));
    EXPECT_EQ(r.value(QStringLiteral("changed")), QJsonValue(QStringLiteral("zqHMacVerify error: 错误码为1007")));

    // The library keeps its state in the cache's "sse" folder; the token reaches no output.
    const QDir sse(user.home() + QStringLiteral("/.cache/halvor/DorvanClient/sse"));
    EXPECT_FALSE(sse.entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(client.lines().join('\n').contains(token));
    EXPECT_FALSE(client.errorText().contains(token));
    EXPECT_FALSE(client.lines().join('\n').contains(QStringLiteral("转账")));

    expectCleanEndOnSigterm(client);
}

}  // namespace

// A user's own file in the download folder, which the client never recorded, is left alone: a
// download of the same name is saved under a new one.
TEST_F(ClientE2eTest, ADownloadNeverOverwritesAFileAlreadyInTheDownloadFolder)
{
    const QString folder = user.home() + QStringLiteral("/Downloads");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray own = "the user's own statement";
    {
        QFile file(folder + QStringLiteral("/statement.pdf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(own), own.size());
    }
    const QByteArray downloaded = "%PDF-1.4 downloaded statement";
    LoopbackHttpServer::Response attachment = LoopbackHttpServer::ok(downloaded, "application/pdf");
    attachment.headers.append(
        qMakePair(QByteArray("Content-Disposition"), QByteArray("attachment; filename=\"statement.pdf\"")));
    observer.setResponse(QStringLiteral("/statement.pdf"), attachment);
    ASSERT_TRUE(user.writeDocumentsConfig(documentsConfig(observer.url(QStringLiteral("/statement.pdf")).toString())));

    ClientProcess client(user, options);
    ASSERT_TRUE(clientIsUp(client));
    const QString renamed = folder + QStringLiteral("/statement(1).pdf");
    auto content = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QElapsedTimer timer;
    timer.start();
    while (content(renamed) != downloaded && timer.elapsed() < 60000)
        ClientProcess::spin(200);
    EXPECT_EQ(content(renamed), downloaded) << QDir(folder).entryList(QDir::Files).join(' ').toStdString();
    EXPECT_EQ(content(folder + QStringLiteral("/statement.pdf")), own);

    expectCleanEndOnSigterm(client);
}

// Each file the client reads at start, damaged alone: the client still comes up (or says clearly
// why not) and no file of the user's is emptied or cut.
TEST_F(ClientE2eTest, ADamagedFileAtStartCostsTheUserNoFile)
{
    const QString data = QStringLiteral("/.cache/halvor/DorvanClient/data");
    QByteArray partialRecord(492 + 200, 'x');
    partialRecord.replace(0, 4, QByteArray("\x01\x00\x00\x00", 4));
    const struct {
        const char *what;
        QString file;          // below the home folder; empty: the settings file
        QByteArray bytes;
        bool keptAsItWas;      // read only, so never rewritten
    } cases[] = {
        {"settings", QString(), QByteArray("\x00\xff[[[ not = an ini\n\x7f", 22), true},
        {"user settings", data + QStringLiteral("/profile.ini"), QByteArray("\xff\xfe[Gen\x00eral\nQuitMode", 22), false},
        {"download record", data + QStringLiteral("/downloaded.dat"), partialRecord, true},
        {"browser configuration", data + QStringLiteral("/BrowserConfig.json"), "not hex at all", false},
        {"home archive", data + QStringLiteral("/home.zip"), QByteArray("PK\x03\x04 cut short", 17), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ClientProcess::User fresh;
        ASSERT_TRUE(fresh.writeSettings(observer.port()));
        const QString path = c.file.isEmpty() ? fresh.settingsPath() : fresh.home() + c.file;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        }

        ClientProcess client(fresh, options);
        const bool up = client.waitUntilUp();
        if (up) {
            client.signal(SIGTERM);
            EXPECT_EQ(client.waitForExit(60000), 0) << client.errorText().right(2000).toStdString();
        } else {
            // Refusing is allowed, but never silently.
            EXPECT_NE(client.waitForExit(60000), 0);
            EXPECT_FALSE(client.errorText().trimmed().isEmpty());
        }
        QFile after(path);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray now = after.readAll();
        EXPECT_FALSE(now.isEmpty());
        if (c.keptAsItWas)
            EXPECT_TRUE(now == c.bytes) << now.size() << " bytes now, " << c.bytes.size() << " before";
    }
}

// Files are replaced whole or not at all: with writes failing as on a full disk, a start that
// downloads a new browser configuration and a quit leave every file of the user's as it was.
TEST_F(ClientE2eTest, WritesThatFailAsOnAFullDiskCostTheUserNoFile)
{
    const QString data = user.home() + QStringLiteral("/.cache/halvor/DorvanClient/data");
    ASSERT_TRUE(QDir().mkpath(data));
    auto content = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    // The user's files: the shipped configuration and home archive, as a first start leaves
    // them, and a download record of two entries.
    const QString appDir = QString::fromLocal8Bit(qgetenv("HALVOR_APP_DIR"));
    const QByteArray config = content(appDir + QStringLiteral("/BrowserConfig.json"));
    const QByteArray homeZip = content(appDir + QStringLiteral("/home.zip"));
    ASSERT_FALSE(config.isEmpty());
    ASSERT_FALSE(homeZip.isEmpty());
    QByteArray record(2 * 492, '\0');
    record[0] = 1;
    record.replace(4, 9, "first.pdf");
    record[492] = 2;
    record.replace(496, 10, "second.pdf");
    ASSERT_TRUE(write(data + QStringLiteral("/BrowserConfig.json"), config));
    ASSERT_TRUE(write(data + QStringLiteral("/home.zip"), homeZip));
    ASSERT_TRUE(write(data + QStringLiteral("/downloaded.dat"), record));

    // The configuration service offers a configuration: writing it needs more than the disk has.
    QByteArray offered = config;
    offered.append('\n');
    observer.setResponse(QStringLiteral("/pbank/filefs/public/801/pbank/A02/client/prod/BrowserConfig.json"),
                         LoopbackHttpServer::ok(offered, "application/json"));
    options.fileSizeLimit = 400;

    ClientProcess client(user, options);
    ASSERT_TRUE(clientIsUp(client));
    client.signal(SIGTERM);
    EXPECT_EQ(client.waitForExit(60000), 0) << client.errorText().right(2000).toStdString();

    EXPECT_TRUE(content(data + QStringLiteral("/BrowserConfig.json")) == config);
    EXPECT_TRUE(content(data + QStringLiteral("/home.zip")) == homeZip);
    EXPECT_TRUE(content(data + QStringLiteral("/downloaded.dat")) == record)
        << content(data + QStringLiteral("/downloaded.dat")).size() << " bytes";
}

namespace {

// A ping on the search path that answers 10.0.9.1 fastest, but only after five seconds.
class SlowPingOnPath
{
public:
    SlowPingOnPath() : m_path(qgetenv("PATH"))
    {
        QFile ping(m_tools.filePath(QStringLiteral("ping")));
        if (ping.open(QIODevice::WriteOnly)) {
            ping.write("#!/bin/sh\n"
                       "for a in \"$@\"; do target=$a; done\n"
                       "time=5.0\n"
                       "if [ \"$target\" = 10.0.9.1 ]; then sleep 5; time=1.0; fi\n"
                       "echo \"64 bytes from $target: icmp_seq=1 ttl=64 time=$time ms\"\n");
            ping.close();
            ping.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(m_tools.path()) + ':' + m_path);
    }
    ~SlowPingOnPath() { qputenv("PATH", m_path); }

private:
    QTemporaryDir m_tools;
    QByteArray m_path;
};

}  // namespace

// The network commands from a built-in page of a fresh client: a command that waits for ping
// holds up no other, the diagnostics report runs its tools, the crash upload of a client
// without a dump says so, and the proxy a page sets carries the engine's requests.
TEST_F(ClientE2eTest, NetworkCommandsAnswerThePageAndNeverHoldItUp)
{
    const QString pagePath = QStringLiteral("/halvor/dist/index.html");
    ASSERT_TRUE(user.writeDocumentsConfig(archivePageConfig(pagePath)));
    SlowPingOnPath ping;
    ClientProcess client(user, options);
    DevToolsClient::Page page;
    ASSERT_TRUE(waitForClientPage(client, pagePath, page));
    DevToolsClient devtools(client.devToolsPort());
    // The page objects are there once the page's channel is up.
    ASSERT_EQ(devtools.waitForValue(page, QStringLiteral("typeof hvClient"), QStringLiteral("object")),
              QJsonValue(QStringLiteral("object")));
    devtools.evaluate(page, QStringLiteral(
        "window.r = {};"
        "hvClient.updateOptimalIp('10.0.9.1', '10.0.9.2', '10.0.9.3').then(v => r.optimal = v);"
        "hvClient.getOptimalIpFromConfig().then(v => r.config = v); true"));
    // The quick call is answered while ping still runs.
    EXPECT_EQ(devtools.waitForValue(page, QStringLiteral("r.config === '' && r.optimal === undefined"), true),
              QJsonValue(true));
    EXPECT_EQ(devtools.waitForValue(page, QStringLiteral("r.optimal"), QStringLiteral("10.0.9.1")),
              QJsonValue(QStringLiteral("10.0.9.1")));

    devtools.evaluate(page, QStringLiteral(
        "hvClient.getNetInfo('ebank.dorvan.test', 'cdn.dorvan.test').then(v => r.report = v);"
        "hvClient.UploadDeviceInfo().then(v => r.upload = v); true"));
    EXPECT_EQ(devtools.waitForValue(page,
                           QStringLiteral("typeof r.report == 'string' && r.report.startsWith('开始测试时间：') &&"
                                          " r.report.includes('ping 域名：ebank.dorvan.test\\n64 bytes from"
                                          " ebank.dorvan.test') && r.report.endsWith('finish\\n')"),
                           true),
              QJsonValue(true))
        << devtools.evaluate(page, QStringLiteral("r.report")).toString().toStdString();
    EXPECT_EQ(devtools.waitForValue(page,
                           QStringLiteral("typeof r.upload == 'string' && r.upload.startsWith('文件') &&"
                                          " r.upload.includes('/crash/RWMiniLinuxDump.dmp打开失败\\r\\n{\\n')"),
                           true),
              QJsonValue(true));

    const QString proxy = QStringLiteral("127.0.0.1:%1").arg(observer.port());
    devtools.evaluate(page, QStringLiteral(
        "hvClient.setProxy(true, '%1').then(() => {"
        "  let tries = 0;"
        "  (function probe() {"
        "    const image = new Image();"
        "    image.onload = image.onerror = () => {"
        "      if (++tries < 6) setTimeout(probe, 500); else hvClient.queryProxy().then(v => r.proxy = v);"
        "    };"
        "    image.src = 'http://proxied.dorvan.test/probe.gif?' + tries;"
        "  })();"
        "}); true").arg(proxy));
    EXPECT_EQ(devtools.waitForValue(page, QStringLiteral("r.proxy"),
                           QStringLiteral("{\"enabled\":true,\"proxyString\":\"%1\"}").arg(proxy)),
              QJsonValue(QStringLiteral("{\"enabled\":true,\"proxyString\":\"%1\"}").arg(proxy)));
    // The engine takes the proxy over once it notices the change: the first request after it
    // may still go out directly (and find no name here), the later ones go to the proxy.
    int viaProxy = 0;
    for (const LoopbackHttpServer::Request &request : observer.requests())
        viaProxy += request.target.startsWith("http://proxied.dorvan.test/probe.gif?") ? 1 : 0;
    EXPECT_GE(viaProxy, 4);

    expectCleanEndOnSigterm(client);
}

// The built-in pages in the main window, from the shipped archive, through the real dispatcher:
// each fills itself from the client's answers and a control reaches its command.
TEST_F(ClientE2eTest, BuiltInPagesAnswerThroughTheClient)
{
    const QString host = QStringLiteral("http://") + ClientProcess::contentNetworkHost();
    ASSERT_TRUE(user.writeDocumentsConfig(documentsConfig(host + QStringLiteral("/halvor/dist/settings.html"))));
    ClientProcess client(user, options);
    ASSERT_TRUE(clientIsUp(client));
    ASSERT_NE(client.devToolsPort(), 0) << client.errorText().toStdString();
    DevToolsClient devtools(client.devToolsPort());
    QString seen;

    struct Case
    {
        const char *page;
        const char *drive;     // run once the page has loaded
        const char *expected;  // true once the page shows the answers
    };
    // Clearing the cache, then going on with the client at once, as a user does: over and over.
    const Case clearCache = {"fixAll.html", "window.confirm = () => true; clearCache.click(); true",
                             "cacheStatus.textContent === '已请求清除缓存'"};
    const Case settingsKept = {"settings.html", "true", "version.textContent !== '—' && language.value === 'en'"};
    const Case cases[] = {
        {"settings.html",
         "language.value = 'en'; language.dispatchEvent(new Event('change')); true",
         "version.textContent === '1.0.0.0（2）' && languageStatus.textContent === '已保存'"},
        clearCache, settingsKept,
        clearCache, settingsKept,
        clearCache, settingsKept,
        {"ebank.html", "true",
         "checksStatus.textContent === '检测完成' && !checks.textContent.includes('检测中')"},
        {"certificate.html", "true",
         "certPath.textContent.length > 1 && ['已安装', '未安装'].includes(chainState.textContent)"},
    };
    DevToolsClient::Page page;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        const QString path = QStringLiteral("/halvor/dist/") + QLatin1String(c.page);
        if (!page.id.isEmpty())
            devtools.evaluate(page, QStringLiteral("location.href = '%1'; true").arg(host + path));
        page = devtools.waitForPage(path, &seen);
        ASSERT_FALSE(page.id.isEmpty()) << "pages: " << seen.toStdString();
        ASSERT_EQ(devtools.waitForValue(page, QStringLiteral("document.readyState == 'complete' && typeof hvClient"),
                                        QStringLiteral("object")),
                  QJsonValue(QStringLiteral("object")));
        devtools.evaluate(page, QString::fromUtf8(c.drive));
        EXPECT_EQ(devtools.waitForValue(page, QString::fromUtf8(c.expected), true, 90000), QJsonValue(true))
            << devtools.evaluate(page, QStringLiteral("document.body.innerText")).toString().toStdString();
    }
    expectCleanEndOnSigterm(client);
}

// The configuration server takes the request and never answers: the client makes its page
// meanwhile, without an address, and quitting during the wait ends the run with nothing of the
// download written.
TEST_F(ClientE2eTest, AStalledStartUpDownloadShowsTheWaitAndQuittingEndsItCleanly)
{
    LoopbackHttpServer::Response stall;
    stall.delivery = LoopbackHttpServer::Delivery::StallBeforeHeaders;
    const QString configPath = QStringLiteral("/pbank/filefs/public/801/pbank/A02/client/prod/BrowserConfig.json");
    observer.setResponse(configPath, stall);

    ClientProcess client(user, options);
    QElapsedTimer timer;
    timer.start();
    while (!requested(observer, configPath) && client.running() && timer.elapsed() < 90000)
        ClientProcess::spin(50);
    ASSERT_TRUE(requested(observer, configPath)) << client.lines().join('\n').toStdString();
    const quint16 port = client.devToolsPort();
    ASSERT_NE(port, 0) << client.errorText().toStdString();
    DevToolsClient devtools(port);

    QString seen;
    // The page has no address yet (the window paints the wait in front of it: see
    // client_desktop_e2e_test).
    const DevToolsClient::Page page = devtools.waitForPage(QString(), &seen);
    ASSERT_FALSE(page.id.isEmpty()) << "pages: " << seen.toStdString();
    EXPECT_EQ(page.url.toStdString(), "");
    EXPECT_EQ(devtools.evaluate(page, QStringLiteral("history.length")), QJsonValue(0));
    ASSERT_EQ(devtools.pages().size(), 1);

    expectCleanEndOnSigterm(client);
    const QString data = user.home() + QStringLiteral("/.cache/halvor/DorvanClient/data/");
    for (const char *file : {"BrowserConfig.json", "home.zip", "useClientCerSSL.json"})
        EXPECT_FALSE(QFileInfo::exists(data + QLatin1String(file))) << file;
}
