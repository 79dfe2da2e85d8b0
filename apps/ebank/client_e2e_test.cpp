// The real client, started as a new user: its first page, its archive page under the host's
// own address, a first page that cannot load, and its end on SIGTERM. The pages are read through the engine's remote debugging server on
// 127.0.0.1; the content-network host and every address of the settings lead to a loopback
// observer, which sees whatever the client fetches from the network.
#include "testsupport/client_process.h"
#include "testsupport/devtools_client.h"
#include "testsupport/loopback_http_server.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using testsupport::ClientProcess;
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

QString describe(const QList<DevToolsClient::Page> &pages)
{
    QStringList text;
    for (const DevToolsClient::Page &page : pages)
        text << page.url + QStringLiteral(" \"") + page.title + QLatin1Char('"');
    return text.join(QStringLiteral(", "));
}

// Polls the page list until a page whose URL path is path shows; its id is empty on timeout.
DevToolsClient::Page waitForPage(const DevToolsClient &devtools, const QString &path, QString *seen, int timeoutMs = 90000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        const QList<DevToolsClient::Page> pages = devtools.pages();
        *seen = describe(pages);
        for (const DevToolsClient::Page &page : pages) {
            if (QUrl(page.url).path() == path)
                return page;
        }
        ClientProcess::spin(200);
    }
    return {};
}

// Polls an expression in page until it gives expected; the last value otherwise.
QJsonValue waitForValue(const DevToolsClient &devtools, const DevToolsClient::Page &page, const QString &expression,
                        const QJsonValue &expected, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    QJsonValue value;
    while (timer.elapsed() < timeoutMs) {
        value = devtools.evaluate(page, expression);
        if (value == expected)
            break;
        ClientProcess::spin(200);
    }
    return value;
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
    ASSERT_TRUE(user.writeDocumentsConfig(
        documentsConfig(QStringLiteral("http://") + ClientProcess::contentNetworkHost() + pagePath)));

    ClientProcess client(user, options);
    ASSERT_TRUE(client.waitUntilUp()) << client.lines().join('\n').toStdString();
    const quint16 port = client.devToolsPort();
    ASSERT_NE(port, 0) << client.errorText().toStdString();
    DevToolsClient devtools(port);

    QString seen;
    const DevToolsClient::Page page = waitForPage(devtools, pagePath, &seen);
    ASSERT_FALSE(page.id.isEmpty()) << "pages: " << seen.toStdString();
    EXPECT_EQ(QUrl(page.url).host(), ClientProcess::contentNetworkHost());
    // The archive's page, whole: its title, and its style sheet read from the archive as well.
    EXPECT_EQ(waitForValue(devtools, page, QStringLiteral("document.readyState == 'complete' && document.title"),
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
    ASSERT_TRUE(client.waitUntilUp()) << client.lines().join('\n').toStdString();
    const quint16 port = client.devToolsPort();
    ASSERT_NE(port, 0) << client.errorText().toStdString();
    DevToolsClient devtools(port);
    QString seen;
    const DevToolsClient::Page page = waitForPage(devtools, pagePath, &seen);
    ASSERT_FALSE(page.id.isEmpty()) << "pages: " << seen.toStdString();

    EXPECT_EQ(waitForValue(devtools, page, QStringLiteral("document.readyState == 'complete' && location.origin"), host),
              QJsonValue(host));
    devtools.evaluate(page, QStringLiteral("fetch('../api/probe').then(r => r.text()).then(t => window.probe = t, "
                                           "e => window.probe = 'error ' + e); 0"));
    EXPECT_EQ(waitForValue(devtools, page, QStringLiteral("window.probe"), QStringLiteral("probe answer")),
              QJsonValue(QStringLiteral("probe answer")));
    EXPECT_FALSE(requested(observer, pagePath));
    for (const LoopbackHttpServer::Request &request : observer.requests()) {
        if (request.target == "/halvor/api/probe")
            EXPECT_EQ(request.header("Referer").toStdString(), QString(host + pagePath).toStdString());
    }

    expectCleanEndOnSigterm(client);
}

TEST_F(ClientE2eTest, FirstAddressOnAClosedPortShowsTheErrorPageWithItsCode)
{
    RefusingPort closed;
    ASSERT_NE(closed.port(), 0);
    ASSERT_TRUE(user.writeDocumentsConfig(documentsConfig(QStringLiteral("http://127.0.0.1:%1/").arg(closed.port()))));

    ClientProcess client(user, options);
    ASSERT_TRUE(client.waitUntilUp()) << client.lines().join('\n').toStdString();
    const quint16 port = client.devToolsPort();
    ASSERT_NE(port, 0) << client.errorText().toStdString();
    DevToolsClient devtools(port);

    QString seen;
    const DevToolsClient::Page page = waitForPage(devtools, QStringLiteral("/halvor/dist/errorPage.html"), &seen);
    ASSERT_FALSE(page.id.isEmpty()) << "pages: " << seen.toStdString();
    EXPECT_EQ(QUrl(page.url).host(), ClientProcess::contentNetworkHost());
    // ERR_CONNECTION_REFUSED, as the client hands it to the page and as the user reads it.
    EXPECT_EQ(waitForValue(devtools, page, QStringLiteral("vue.errorCode"), -102), QJsonValue(-102));
    EXPECT_EQ(devtools.evaluate(page, QStringLiteral("document.getElementById('errorCode').textContent")),
              QJsonValue(QStringLiteral("-102")));
    EXPECT_FALSE(requested(observer, QStringLiteral("/halvor/dist/errorPage.html")));

    expectCleanEndOnSigterm(client);
}

// A user may end the client while its main window is still being made: the quit must not be
// spent on the start-up download's nested loop.
TEST_F(ClientE2eTest, SigtermDuringTheStartUpDownloadEndsTheRun)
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

    client.signal(SIGTERM);
    EXPECT_EQ(client.waitForExit(60000), 0) << client.lines().join('\n').toStdString();
}

}  // namespace
