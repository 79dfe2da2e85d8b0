// Window, file and settings commands as a page of the real client's main window calls them:
// the first page of a new user (the shipped archive's, on the content-network host) calls
// hvClient and the values its promises resolve with are read through the engine's remote
// debugging server on 127.0.0.1.
#include "testsupport/client_page.h"
#include "testsupport/client_process.h"
#include "testsupport/devtools_client.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <ostream>

using testsupport::ClientProcess;
using testsupport::DevToolsClient;
using testsupport::LoopbackHttpServer;

// Failure messages show texts as texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << text.toStdString();
}
QT_END_NAMESPACE

namespace {

const QString kPagePath = QStringLiteral("/halvor/dist/index.html");

class WindowSettingsCommandsE2eTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(observer.isListening());
        ASSERT_TRUE(user.writeSettings(observer.port()));
        const QString address = QStringLiteral("http://") + ClientProcess::contentNetworkHost() + kPagePath;
        ASSERT_TRUE(user.writeDocumentsConfig(QJsonDocument(QJsonObject{{QStringLiteral("address"), address}}).toJson()));
        ClientProcess::Options options;
        options.contentHostPort = observer.port();
        options.remoteDebugging = true;
        client.reset(new ClientProcess(user, options));
        ASSERT_TRUE(testsupport::waitForClientPage(*client, kPagePath, page));
        devtools.reset(new DevToolsClient(client->devToolsPort()));
        // The archive's document, loaded, with the page objects.
        const QString ready = QStringLiteral("location.pathname == '%1' && document.readyState == 'complete' && typeof hvClient").arg(kPagePath);
        ASSERT_EQ(devtools->waitForValue(page, ready, QStringLiteral("object")), QJsonValue(QStringLiteral("object")));
    }

    void TearDown() override
    {
        if (client) {
            client->signal(SIGTERM);
            EXPECT_EQ(client->waitForExit(60000), 0) << client->errorText().right(2000).toStdString();
        }
    }

    // Runs the calls (a script whose value is an array of promises) one after the other and
    // answers what they resolved with, as JSON text; an error's text when one failed.
    QString resolved(const QString &calls)
    {
        devtools->evaluate(page, QStringLiteral("window.__calls = undefined;"
                                                "(async () => { const out = [];"
                                                "  for (const call of [%1]) out.push(await call());"
                                                "  return out; })()"
                                                ".then(v => { window.__calls = JSON.stringify(v); },"
                                                "      e => { window.__calls = 'error ' + e; }); true")
                                     .arg(calls));
        // Until the calls have settled, however long a loaded machine takes; the bound only
        // keeps a hung client from holding the test for ever.
        const QJsonValue settled = devtools->waitForValue(page, QStringLiteral("typeof window.__calls"),
                                                          QJsonValue(QStringLiteral("string")), 300000);
        EXPECT_EQ(settled, QJsonValue(QStringLiteral("string"))) << "the calls never settled";
        return devtools->evaluate(page, QStringLiteral("window.__calls")).toString();
    }

    LoopbackHttpServer observer;
    ClientProcess::User user;
    std::unique_ptr<ClientProcess> client;
    std::unique_ptr<DevToolsClient> devtools;
    DevToolsClient::Page page;
};

QString jsonText(const QJsonArray &values)
{
    return QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
}

}  // namespace

TEST_F(WindowSettingsCommandsE2eTest, WindowAndFileCommandsAnswerThePage)
{
    const QString appDir = QDir(testsupport::appDir()).canonicalPath();
    ASSERT_TRUE(QFileInfo::exists(appDir + QStringLiteral("/halvor.ini")));
    const QString calls = QStringLiteral("() => hvClient.getCurrentPath(),"
                                         "() => hvClient.pathExist('%1/halvor.ini'),"
                                         "() => hvClient.pathExist('%1/absent'),"
                                         "() => magic.checkFileExists('%1/halvor.ini')")
                              .arg(appDir);
    EXPECT_EQ(resolved(calls), jsonText({QJsonValue(appDir), true, false, true}));
}

TEST_F(WindowSettingsCommandsE2eTest, SettingsCommandsAnswerThePageAndKeepTheUsersChoices)
{
    const QString calls = QStringLiteral("() => hvClient.getVersion(),"
                                         "() => hvClient.getQuitMode(),"
                                         "() => hvClient.setQuitMode(true).then(() => hvClient.getQuitMode()),"
                                         "() => hvClient.getStartup(),"
                                         "() => hvClient.setStartup(true).then(() => hvClient.getStartup()),"
                                         "() => hvClient.getDownloadPath()");
    EXPECT_EQ(resolved(calls), jsonText({2, 0, 1, false, true, QJsonValue(user.home() + QStringLiteral("/Downloads"))}));

    // The choices stay with the user: in the settings file and the desktop's autostart folder.
    QSettings profile(user.home() + QStringLiteral("/.cache/halvor/DorvanClient/data/profile.ini"), QSettings::IniFormat);
    EXPECT_EQ(profile.value(QStringLiteral("General/QuitMode")).toString(), QStringLiteral("1"));
    const QString entry = user.home() + QStringLiteral("/.config/autostart/com.halvor.velmora-launch.desktop");
    ASSERT_TRUE(QFileInfo::exists(entry));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("\nExec=\"/") && text.contains("/DorvanBank2\"\n")) << text.toStdString();
}
