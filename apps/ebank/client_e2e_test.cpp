// The real client, started as a new user: its first page, a first page that cannot load, and
// its end on SIGTERM. The pages are read through the engine's remote debugging server on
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
    const DevToolsClient::Page page = devtools.waitForPage(pagePath, &seen);
    ASSERT_FALSE(page.id.isEmpty()) << "pages: " << seen.toStdString();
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
    const DevToolsClient::Page page = devtools.waitForPage(QStringLiteral("/halvor/dist/errorPage.html"), &seen);
    ASSERT_FALSE(page.id.isEmpty()) << "pages: " << seen.toStdString();
    EXPECT_EQ(QUrl(page.url).host(), ClientProcess::contentNetworkHost());
    // ERR_CONNECTION_REFUSED, as the client hands it to the page and as the user reads it.
    EXPECT_EQ(devtools.waitForValue(page, QStringLiteral("vue.errorCode"), -102), QJsonValue(-102));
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
