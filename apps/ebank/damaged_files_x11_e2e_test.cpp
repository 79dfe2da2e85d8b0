// The real client on a real X display (Xvfb and openbox) when a file of its folders is damaged
// as a failing disk, an older version or a hand may leave it: a named pipe in a file's place, a
// file of 200 MiB, a log retention of two thousand million. With each damaged file alone the
// client comes up, shows its window, says in one line what it did not read, and ends on SIGTERM.
// And a download that no name fits in the download folder is refused with a box, the client
// going on.
// Skipped where Xvfb or openbox is not installed.
#include "testsupport/client_process.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/test_environment.h"
#include "testsupport/wait_until.h"
#include "testsupport/x11_desktop.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/stat.h>

using testsupport::ClientProcess;
using testsupport::LoopbackHttpServer;
using testsupport::X11Desktop;

namespace {

const QString kMainTitle = QStringLiteral("Dorvan银行网上银行客户端");
const QString kData = QStringLiteral("/.cache/halvor/DorvanClient/data");

::testing::AssertionResult makePipe(const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).path()) || ::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        return ::testing::AssertionFailure() << "no pipe at " << path.toStdString();
    return ::testing::AssertionSuccess();
}

// 200 MiB that take no room on disk.
::testing::AssertionResult makeHuge(const QString &path)
{
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly) || !file.resize(qint64(200) << 20))
        return ::testing::AssertionFailure() << "no file at " << path.toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return ::testing::AssertionFailure() << "not written: " << path.toStdString();
    return ::testing::AssertionSuccess();
}

QByteArray shippedFile(const char *name)
{
    QFile file(testsupport::appDir() + QLatin1Char('/') + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DamagedFilesX11E2eTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!desktop.start())
            GTEST_SKIP() << desktop.whyNotStarted().toStdString();
        ASSERT_TRUE(server.isListening());
    }

    std::unique_ptr<ClientProcess> start(const ClientProcess::User &user)
    {
        ClientProcess::Options options;
        options.contentHostPort = server.port();
        options.x11Display = desktop.display();
        return std::make_unique<ClientProcess>(user, options);
    }

    // The client's managed window titled title, once it is on screen; 0 when none came.
    quint32 waitForWindow(ClientProcess &client, const QString &title, int timeoutMs = 90000)
    {
        quint32 found = 0;
        testsupport::waitUntil(
            [&] {
                found = desktop.viewableWindow(client.process().processId(), title);
                return found != 0 || !client.running();
            },
            timeoutMs);
        return found;
    }

    X11Desktop desktop;
    LoopbackHttpServer server;
};

TEST_F(DamagedFilesX11E2eTest, WithEachDamagedFileTheClientComesUpShowsItsWindowAndEndsOnSigterm)
{
    const QString log = kData + QStringLiteral("/client-") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                        + QStringLiteral(".log");
    const struct {
        const char *what;
        // Damages the file in the home folder given.
        std::function<::testing::AssertionResult(const QString &home)> damage;
        // What the client says or does once it has met the file.
        std::function<bool(const QString &home, ClientProcess &client)> met;
    } cases[] = {
        {"settings, a pipe", [](const QString &home) { return makePipe(home + kData + "/profile.ini"); },
         [](const QString &home, ClientProcess &) { return QFileInfo(home + kData + "/profile.ini").isFile(); }},
        {"settings, 200 MiB", [](const QString &home) { return makeHuge(home + kData + "/profile.ini"); },
         [](const QString &home, ClientProcess &) {
             return QFileInfo(home + kData + "/profile.ini").size() < 4096;
         }},
        // The first record rolls a full log under a count of two thousand million.
        {"log retention of 2147483647",
         [&](const QString &home) {
             const auto settings = writeFile(home + kData + "/profile.ini",
                                             "[%General]\nVersionName=1.0.0.0\nlogsSaveDays=2147483647\n");
             return settings ? writeFile(home + log, QByteArray(204800, 'x')) : settings;
         },
         [&](const QString &home, ClientProcess &) { return QFileInfo(home + log + ".1").size() == 204800; }},
        {"log, a pipe", [&](const QString &home) { return makePipe(home + log); },
         [](const QString &, ClientProcess &client) {
             return client.errorText().contains(QStringLiteral("Log file is no regular file"));
         }},
        {"browser configuration, a pipe", [](const QString &home) { return makePipe(home + kData + "/BrowserConfig.json"); },
         [](const QString &home, ClientProcess &) {
             return QFileInfo(home + kData + "/BrowserConfig.json").isFile();
         }},
        {"browser configuration, 200 MiB",
         [](const QString &home) { return makeHuge(home + kData + "/BrowserConfig.json"); },
         [](const QString &home, ClientProcess &) {
             return QFileInfo(home + kData + "/BrowserConfig.json").size() < 4096;
         }},
        {"last base address, a pipe", [](const QString &home) { return makePipe(home + kData + "/Config.json"); },
         [](const QString &, ClientProcess &client) {
             return client.errorText().contains(QStringLiteral("Config.json (not a regular file)"));
         }},
        {"last base address, 200 MiB", [](const QString &home) { return makeHuge(home + kData + "/Config.json"); },
         [](const QString &, ClientProcess &client) {
             return client.errorText().contains(QStringLiteral("Config.json (over "));
         }},
        {"application configuration, a pipe",
         [](const QString &home) { return makePipe(home + "/.cache/halvor/DorvanClient/config.json"); },
         [](const QString &, ClientProcess &client) {
             return client.errorText().contains(QStringLiteral("DorvanClient/config.json (not a regular file)"));
         }},
        {"documents configuration, a pipe",
         [](const QString &home) { return makePipe(home + "/Documents/Halvor/Kestrum/config_app"); },
         [](const QString &, ClientProcess &client) {
             return client.errorText().contains(QStringLiteral("config_app (not a regular file)"));
         }},
        {"preference store, a pipe",
         [](const QString &home) { return makePipe(home + "/.config/halvor/DorvanClient.conf"); },
         [](const QString &home, ClientProcess &) {
             return QFileInfo::exists(home + "/.config/halvor/DorvanClient.conf.refused");
         }},
        // With the shipped configuration in the cache, the archive's digest is checked.
        {"home archive, a pipe",
         [](const QString &home) {
             const auto config = writeFile(home + kData + "/BrowserConfig.json", shippedFile("BrowserConfig.json"));
             return config ? makePipe(home + kData + "/home.zip") : config;
         },
         [](const QString &home, ClientProcess &) { return QFileInfo(home + kData + "/home.zip").isFile(); }},
        {"download record, a pipe", [](const QString &home) { return makePipe(home + kData + "/downloaded.dat"); },
         [](const QString &, ClientProcess &client) {
             return client.errorText().contains(QStringLiteral("downloaded.dat (not a regular file)"));
         }},
        {"time line, a pipe", [](const QString &home) { return makePipe(home + kData + "/TimeLine.txt"); },
         [](const QString &home, ClientProcess &) { return QFileInfo(home + kData + "/TimeLine.txt").isFile(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ClientProcess::User user;
        ASSERT_TRUE(user.writeSettings(server.port()));
        ASSERT_TRUE(c.damage(user.home()));

        std::unique_ptr<ClientProcess> client = start(user);
        EXPECT_NE(waitForWindow(*client, kMainTitle), 0u) << client->errorText().right(3000).toStdString();
        EXPECT_TRUE(testsupport::waitWhileRunning([&] { return c.met(user.home(), *client); }, *client, 90000))
            << client->errorText().right(3000).toStdString();
        client->signal(SIGTERM);
        EXPECT_EQ(client->waitForExit(60000), 0) << client->errorText().right(3000).toStdString();
    }
}

// The user's download folder leaves no room for a file name the record can hold: the first
// address, a download, is refused with a box that says why, and nothing is written.
TEST_F(DamagedFilesX11E2eTest, ADownloadThatNoNameFitsIsRefusedWithABox)
{
    ClientProcess::User user;
    ASSERT_TRUE(user.writeSettings(server.port()));
    QString folder = user.home() + QStringLiteral("/Downloads/");
    while (folder.toUtf8().size() < 250)
        folder += folder.size() % 200 == 0 ? QLatin1Char('/') : QLatin1Char('d');
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeFile(user.home() + kData + QStringLiteral("/profile.ini"),
                          "[%General]\ndownloadPath=" + folder.toUtf8() + "\n"));
    LoopbackHttpServer::Response attachment = LoopbackHttpServer::ok("[Desktop Entry]", "application/octet-stream");
    attachment.headers.append(qMakePair(QByteArray("Content-Disposition"), QByteArray("attachment; filename=\"a.desktop\"")));
    server.setResponse(QStringLiteral("/a.desktop"), attachment);
    ASSERT_TRUE(user.writeDocumentsConfig(
        QJsonDocument(QJsonObject{{QStringLiteral("address"), server.url(QStringLiteral("/a.desktop")).toString()}})
            .toJson()));

    std::unique_ptr<ClientProcess> client = start(user);
    ASSERT_NE(waitForWindow(*client, kMainTitle), 0u) << client->errorText().right(3000).toStdString();
    const quint32 box = waitForWindow(*client, QStringLiteral("下载失败"));
    ASSERT_NE(box, 0u) << client->errorText().right(3000).toStdString();
    // The box's text, dark on light, once it is painted.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            const QImage shot = desktop.grab(box);
            int dark = 0, light = 0;
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x) {
                    const int grey = qGray(shot.pixel(x, y));
                    dark += grey < 80;
                    light += grey > 200;
                }
            }
            return light > shot.width() * shot.height() / 2 && dark > 200;
        },
        30000)) << client->running() << client->errorText().right(3000).toStdString();
    desktop.keepScreen("download-refused-box");

    EXPECT_TRUE(client->errorText().contains(QStringLiteral("Download refused")));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // The main window's page, whose address the download was, stays: closing it ended the client.
    ClientProcess::spin(2000);
    ASSERT_TRUE(client->running());
    EXPECT_NE(waitForWindow(*client, kMainTitle, 1000), 0u);

    client->signal(SIGTERM);
    EXPECT_EQ(client->waitForExit(60000), 0) << client->errorText().right(3000).toStdString();
}

}  // namespace
