// The update service's request addresses and signature, and the error-reply rule on a real reply.
#include "apps/ebank/ebank_ui/mainwindow/updatequery.h"

#include "testsupport/loopback_http_server.h"
#include "testsupport/wait_until.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Server = testsupport::LoopbackHttpServer;

ebank_ui::UpdateServiceSources sources()
{
    ebank_ui::UpdateServiceSources s;
    s.applicationKey = QStringLiteral("KEY0000000000001");
    s.policyBase = QStringLiteral("https://up.test/v2/");
    s.updateBase = QStringLiteral("https://check.test/api/");
    return s;
}

TEST(UpdateQueryTest, AddressesAndSignature)
{
    const QString uuid = QStringLiteral("0123456789abcdef0123456789abcdef");
    // MD5 of "1700000000" + key + uuid, joined without separators.
    EXPECT_EQ(ebank_ui::UpdateSign(1700000000, sources().applicationKey, uuid),
              QStringLiteral("ec8478c1f8fd3d2cbd9d745d4e444185"));
    EXPECT_NE(ebank_ui::UpdateSign(1700000001, sources().applicationKey, uuid),
              ebank_ui::UpdateSign(1700000000, sources().applicationKey, uuid));
    EXPECT_EQ(ebank_ui::VersionPolicyUrl(sources()).toString(),
              QStringLiteral("https://up.test/v2/software-versions?softwareKey=KEY0000000000001&version=2"));
    EXPECT_EQ(ebank_ui::VersionUpdateUrl(sources(), 1700000000, uuid).toString(),
              QStringLiteral("https://check.test/api/software-updates/latest?timestamp=1700000000&uuid=") + uuid +
                  QStringLiteral("&sign=ec8478c1f8fd3d2cbd9d745d4e444185&softwareKey=KEY0000000000001&ver=2"));
}

TEST(UpdateQueryTest, OnlySuccessfulRepliesAreAnswers)
{
    Server server;
    server.setResponse(QStringLiteral("/ok"), Server::ok("{\"a\":1}"));
    server.setResponse(QStringLiteral("/empty"), Server::status(204));
    server.setResponse(QStringLiteral("/gone"), Server::status(404, "{\"a\":2}"));
    server.setResponse(QStringLiteral("/broken"), Server::status(500, "{\"a\":3}"));
    server.setResponse(QStringLiteral("/moved"), Server::redirect(302, "/ok"));
    QNetworkAccessManager manager;
    struct
    {
        const char *path;
        bool succeeded;
        QByteArray answer;
    } cases[] = {{"/ok", true, "{\"a\":1}"}, {"/empty", true, ""},        {"/gone", false, ""},
                 {"/broken", false, ""},     {"/moved", false, ""}};
    for (const auto &c : cases) {
        std::unique_ptr<QNetworkReply> reply(
            manager.get(ebank_ui::ServiceRequest(server.url(QString::fromLatin1(c.path)), 5000)));
        ASSERT_TRUE(testsupport::waitUntil([&] { return reply->isFinished(); }, 10000));
        EXPECT_EQ(ebank_ui::Succeeded(reply.get()), c.succeeded) << c.path;
        EXPECT_EQ(ebank_ui::AnswerOf(reply.get()), c.answer) << c.path;
    }
    EXPECT_EQ(server.requests().first().header("Content-Type"), "application/json");
}

}  // namespace
