// The real client against a loopback update service, as a new user starts it: the first start
// is offered an update and stores the device report's token; the next start, with this version
// disabled by the service, shows the version-disabled notice.
#include "apps/ebank/update_service_offer.h"
#include "testsupport/client_page.h"
#include "testsupport/client_process.h"
#include "testsupport/loopback_http_server.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <csignal>

using testsupport::ClientProcess;
using testsupport::LoopbackHttpServer;
using testsupport::waitWhileRunning;

namespace {

const QString kApi = QStringLiteral("/upgrade/gmapi/api/v2/");
const QByteArray kToken = "tok-e2e-5d1c7a";

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ClientUpdateE2eTest, OfferTokenAndDisabledVersion)
{
    LoopbackHttpServer service;
    ClientProcess::User user;
    ASSERT_TRUE(user.writeSettings(service.port()));   // the update service is on the loopback server
    const QString key = QSettings(user.settingsPath(), QSettings::IniFormat).value("software_key").toString();
    ASSERT_FALSE(key.isEmpty());
    const QString data = user.home() + QStringLiteral("/.cache/halvor/DorvanClient/data/");
    const QString link = service.url(QStringLiteral("/pkg/client-3.0.pkg")).toString();

    service.setResponse(kApi + QStringLiteral("software-versions"),
                        LoopbackHttpServer::ok("{\"result\":[{\"status\":1}]}", "application/json"));
    service.setResponse(kApi + QStringLiteral("software-updates/latest"),
                        LoopbackHttpServer::ok(updateOffer(link), "application/json"));
    service.setResponse(kApi + QStringLiteral("report-device"),
                        LoopbackHttpServer::ok("{\"result\":{\"token\":\"" + kToken + "\"}}", "application/json"));

    {
        ClientProcess client(user);
        ASSERT_TRUE(testsupport::clientIsUp(client));
        const QString profile = data + QStringLiteral("profile.ini");
        ASSERT_TRUE(waitWhileRunning([&] { return readAll(profile).contains(kToken); }, client))
            << client.errorText().right(3000).toStdString();
        ASSERT_TRUE(waitWhileRunning(
            [&] { return client.errorText().contains(QStringLiteral("update offer shown")); }, client))
            << client.errorText().right(3000).toStdString();

        // The update query as the service checks it: its signature recomputed from its own parts.
        QUrlQuery query;
        for (const LoopbackHttpServer::Request &request : service.requests()) {
            if (request.target.contains("software-updates/latest?"))
                query = QUrlQuery(QUrl(QString::fromUtf8(request.target)));
        }
        const QString sign = QString::fromLatin1(
            QCryptographicHash::hash((query.queryItemValue("timestamp") + key + query.queryItemValue("uuid")).toUtf8(),
                                     QCryptographicHash::Md5)
                .toHex());
        EXPECT_EQ(query.queryItemValue("sign"), sign);
        EXPECT_EQ(query.queryItemValue("softwareKey"), key);

        // The offered link is on the time line; the token is stored for its owner only and
        // written nowhere else.
        EXPECT_TRUE(readAll(data + QStringLiteral("TimeLine.txt")).contains(link.toUtf8()));
        EXPECT_FALSE(QFile::permissions(profile) & (QFile::ReadGroup | QFile::ReadOther));
        client.signal(SIGTERM);
        EXPECT_EQ(client.waitForExit(60000), 0);
        EXPECT_FALSE(client.lines().join('\n').contains(QString::fromLatin1(kToken)));
        EXPECT_FALSE(client.errorText().contains(QString::fromLatin1(kToken)));
        for (const QString &name : QDir(data).entryList({QStringLiteral("*.log")}))
            EXPECT_FALSE(readAll(data + name).contains(kToken)) << name.toStdString();
    }

    // The service now disables this version and has no update for it.
    service.setResponse(kApi + QStringLiteral("software-versions"),
                        LoopbackHttpServer::ok("{\"result\":[{\"status\":0}]}", "application/json"));
    service.setResponse(kApi + QStringLiteral("software-updates/latest"),
                        LoopbackHttpServer::ok("{\"code\":\"100404\"}", "application/json"));
    ClientProcess client(user);
    ASSERT_TRUE(testsupport::clientIsUp(client));
    EXPECT_TRUE(waitWhileRunning(
        [&] { return client.errorText().contains(QStringLiteral("version-disabled notice shown")); }, client))
        << client.errorText().right(3000).toStdString();
    client.signal(SIGTERM);
    EXPECT_EQ(client.waitForExit(60000), 0);
}

// A config.json far beyond its few members is not read at all: the update service is asked
// with the built-in application key instead of the one the file names, and the client ends on
// SIGTERM as it does without the file.
TEST(ClientUpdateE2eTest, AnOversizedConfigJsonIsNotRead)
{
    LoopbackHttpServer service;
    ClientProcess::User user;
    ASSERT_TRUE(user.writeSettings(service.port()));
    const QString key = QSettings(user.settingsPath(), QSettings::IniFormat).value("software_key").toString();
    ASSERT_FALSE(key.isEmpty());
    service.setResponse(kApi + QStringLiteral("software-versions"),
                        LoopbackHttpServer::ok("{\"result\":[{\"status\":1}]}", "application/json"));

    const QString cache = user.home() + QStringLiteral("/.cache/halvor/DorvanClient");
    ASSERT_TRUE(QDir().mkpath(cache));
    QFile config(cache + QStringLiteral("/config.json"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    const QByteArray members = "{\"software_key\":\"OVERSIZEDCONFIG1\",\"pad\":\"";
    ASSERT_EQ(config.write(members), members.size());
    const QByteArray pad(1 << 20, 'x');
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(config.write(pad), pad.size());
    ASSERT_EQ(config.write("\"}"), 2);
    config.close();

    ClientProcess client(user);
    ASSERT_TRUE(testsupport::clientIsUp(client));
    QByteArray asked;
    ASSERT_TRUE(waitWhileRunning(
        [&] {
            for (const LoopbackHttpServer::Request &request : service.requests()) {
                if (request.target.contains("software-versions?"))
                    asked = request.target;
            }
            return !asked.isEmpty();
        },
        client))
        << client.errorText().right(3000).toStdString();
    const QUrlQuery query(QUrl(QString::fromUtf8(asked)));
    EXPECT_EQ(query.queryItemValue("softwareKey").toStdString(), key.toStdString());
    EXPECT_TRUE(client.errorText().contains(QStringLiteral("not read"))) << client.errorText().right(3000).toStdString();
    client.signal(SIGTERM);
    EXPECT_EQ(client.waitForExit(60000), 0);
}

}  // namespace
