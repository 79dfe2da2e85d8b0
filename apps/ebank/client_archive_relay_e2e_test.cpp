// The real client, started as a new user, its first page the shipped archive's under the
// content host's https address (a test authority trusted in the user's own NSS database): what
// its forms post reaches the bank's server as sent, into a frame, a new window, a redirect
// into a new window and the same window, and archive entries still come from the archive.
#include "testsupport/client_page.h"
#include "testsupport/client_process.h"
#include "testsupport/devtools_client.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/test_certificates.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

using testsupport::ClientProcess;
using testsupport::DevToolsClient;
using testsupport::LoopbackHttpServer;
using testsupport::waitForClientPage;

namespace {

const QString kPagePath = QStringLiteral("/halvor/dist/index.html");

// Posts a form of the page: fields a=1 and b="x y", to action, into target, with enctype.
QString postForm(const QString &action, const QString &target, const QString &enctype)
{
    return QStringLiteral("(function(){ var f = document.createElement('form'); f.method = 'post';"
                          " f.action = '%1'; f.target = '%2'; f.enctype = '%3';"
                          " [['a', '1'], ['b', 'x y']].forEach(function(p){ var i = document.createElement('input');"
                          " i.name = p[0]; i.value = p[1]; f.appendChild(i); });"
                          " document.body.appendChild(f); f.submit(); return 1; })()")
        .arg(action, target, enctype);
}

class ArchiveRelayE2eTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(observer.isListening());
        ASSERT_TRUE(bank.isListening());
        const QString host = ClientProcess::contentNetworkHost();
        ASSERT_FALSE(host.isEmpty());
        testsupport::TestCertificate certificate;
        ASSERT_TRUE(testsupport::makeTestCertificate(tls.path(), host, &certificate));
        QFile pem(certificate.certificateFile), key(certificate.keyFile);
        ASSERT_TRUE(pem.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
        bank.useTls(QSslCertificate(pem.readAll()), QSslKey(key.readAll(), QSsl::Ec));
        ASSERT_TRUE(testsupport::trustAuthorityForEngine(certificate.authorityFile, user.home()));
        // The start-up download goes to the observer; the content host leads to the bank's
        // https server.
        ASSERT_TRUE(user.writeSettings(observer.port()));
        origin = QStringLiteral("https://") + host;
        ASSERT_TRUE(user.writeDocumentsConfig(
            QJsonDocument(QJsonObject{{QStringLiteral("address"), QString(origin + kPagePath)}}).toJson()));
        options.contentHostPort = bank.port();
        options.remoteDebugging = true;
    }

    // The last request the bank's server received for target; its method empty when none.
    LoopbackHttpServer::Request received(const QByteArray &target) const
    {
        const auto requests = bank.requests();
        for (int i = requests.size() - 1; i >= 0; --i) {
            if (requests[i].target == target)
                return requests[i];
        }
        return LoopbackHttpServer::Request();
    }

    bool waitForRequest(const QByteArray &target)
    {
        for (int waited = 0; waited < 60000; waited += 100) {
            if (!received(target).method.isEmpty())
                return true;
            ClientProcess::spin(100);
        }
        return false;
    }

    QTemporaryDir tls;
    LoopbackHttpServer observer;
    LoopbackHttpServer bank;
    ClientProcess::User user;
    ClientProcess::Options options;
    QString origin;
};

TEST_F(ArchiveRelayE2eTest, PostedFormsReachTheServerAsSentWhereverTheyGo)
{
    ClientProcess client(user, options);
    DevToolsClient::Page page;
    ASSERT_TRUE(waitForClientPage(client, kPagePath, page));
    DevToolsClient devtools(client.devToolsPort());
    ASSERT_EQ(devtools.waitForValue(page, QStringLiteral("document.readyState == 'complete' && location.origin"), origin),
              QJsonValue(origin));

    bank.setDefaultResponse(LoopbackHttpServer::ok("<title>posted</title>", "text/html"));
    bank.setResponse(QStringLiteral("/halvor/api/redirect"), LoopbackHttpServer::redirect(307, "/halvor/api/landing"));
    devtools.evaluate(page, QStringLiteral("var frame = document.createElement('iframe'); frame.name = 'inner';"
                                           " document.body.appendChild(frame); 1"));

    struct Case {
        const char *what;
        QString action;   // what the form posts to
        QByteArray arrives;  // the target that reaches the server
        QString target;
        QString enctype;
    };
    // Into the same window last: it leaves the page.
    const Case cases[] = {
        {"frame", "/halvor/api/form?into=frame", "/halvor/api/form?into=frame", "inner",
         "application/x-www-form-urlencoded"},
        {"new window", "/halvor/api/form?into=window", "/halvor/api/form?into=window", "_blank",
         "application/x-www-form-urlencoded"},
        {"new window, multipart", "/halvor/api/form?into=multipart", "/halvor/api/form?into=multipart", "_blank",
         "multipart/form-data"},
        {"redirect into a new window", "/halvor/api/redirect", "/halvor/api/landing", "_blank",
         "application/x-www-form-urlencoded"},
        {"same window", "/halvor/api/form?into=self", "/halvor/api/form?into=self", "_self",
         "application/x-www-form-urlencoded"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        devtools.evaluate(page, postForm(c.action, c.target, c.enctype));
        ASSERT_TRUE(waitForRequest(c.arrives)) << client.errorText().right(2000).toStdString();
        const LoopbackHttpServer::Request request = received(c.arrives);
        EXPECT_EQ(request.method.toStdString(), "POST");
        if (c.enctype == QLatin1String("multipart/form-data")) {
            EXPECT_TRUE(request.header("Content-Type").startsWith("multipart/form-data; boundary="))
                << request.header("Content-Type").toStdString();
            EXPECT_TRUE(request.body.contains("name=\"b\"\r\n\r\nx y\r\n")) << request.body.toStdString();
        } else {
            EXPECT_EQ(request.header("Content-Type").toStdString(), "application/x-www-form-urlencoded");
            EXPECT_EQ(request.body.toStdString(), "a=1&b=x+y");
        }
        EXPECT_EQ(request.header("Origin").toStdString(), origin.toStdString());
        EXPECT_EQ(request.header("Referer").toStdString(), QString(origin + kPagePath).toStdString());
    }

    // Only what the forms posted went to the server (and the windows' icons): no page or
    // entry of the archive, and no navigation issued a second time.
    int posts = 0;
    for (const LoopbackHttpServer::Request &request : bank.requests()) {
        EXPECT_FALSE(request.target.startsWith("/halvor/dist/")) << request.target.toStdString();
        if (request.target != "/favicon.ico") {
            EXPECT_EQ(request.method.toStdString(), "POST") << request.target.toStdString();
            ++posts;
        }
    }
    EXPECT_EQ(posts, int(sizeof cases / sizeof *cases) + 1);  // the redirect's two

    client.signal(SIGTERM);
    EXPECT_EQ(client.waitForExit(60000), 0) << client.errorText().right(2000).toStdString();
}

}  // namespace
