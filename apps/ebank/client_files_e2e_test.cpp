// The real client, as a user whose older client left its folder and settings open to others
// starts it under a umask that would leave new files readable to everyone: after a start and a
// SIGTERM, the cache and data folders are the user's alone and every file the client wrote
// there (settings with the token, browser configuration, home archive, time line, log) is
// owner read-write only.
#include "testsupport/client_page.h"
#include "testsupport/client_process.h"
#include "testsupport/file_modes.h"
#include "testsupport/loopback_http_server.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using testsupport::ClientProcess;
using testsupport::LoopbackHttpServer;
using testsupport::permissionBits;

namespace {

const char *const kWrittenAtStart[] = {"profile.ini", "TimeLine.txt", "BrowserConfig.json", "home.zip",
                                       "useClientCerSSL.json"};

TEST(ClientFilesE2eTest, FoldersAndFilesAreTheUsersAlone)
{
    LoopbackHttpServer service;
    ClientProcess::User user;
    ASSERT_TRUE(user.writeSettings(service.port()));
    const QString cache = user.home() + QStringLiteral("/.cache/halvor/DorvanClient");
    const QString data = cache + QStringLiteral("/data");
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(QFile::setPermissions(cache, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                 QFileDevice::ReadOther | QFileDevice::ExeOther));
    {
        QFile settings(data + QStringLiteral("/profile.ini"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        ASSERT_TRUE(settings.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    }

    const mode_t previousMask = ::umask(022);
    {
        ClientProcess client(user);
        ::umask(previousMask);
        ASSERT_TRUE(testsupport::clientIsUp(client));
        // The start-up tasks write their files after the window is up.
        ASSERT_TRUE(testsupport::waitWhileRunning(
            [&] {
                for (const char *name : kWrittenAtStart) {
                    if (!QFileInfo::exists(data + QLatin1Char('/') + QLatin1String(name)))
                        return false;
                }
                return true;
            },
            client, 60000))
            << QDir(data).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
        client.signal(SIGTERM);
        EXPECT_EQ(client.waitForExit(60000), 0);
    }

    for (const QString &folder : {cache, data})
        EXPECT_EQ(permissionBits(folder), 0700) << folder.toStdString();
    const QStringList files = QDir(data).entryList(QDir::Files | QDir::Hidden);
    for (const char *name : kWrittenAtStart)
        EXPECT_TRUE(files.contains(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(QDir(data).entryList({QStringLiteral("*.log")}).isEmpty());
    for (const QString &name : files)
        EXPECT_EQ(permissionBits(data + QLatin1Char('/') + name), 0600) << name.toStdString();
}

}  // namespace
