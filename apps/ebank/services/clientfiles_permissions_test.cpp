// The client's folders and files in a fresh home, made through the code that makes them at
// run time, under a umask that would leave them readable to everyone: only the user may list
// the folders or read the files (the settings with the token, the browser configuration, the
// download record, the per-host stores, the log), also where an older version left them open.
#include "apps/ebank/services/config/config.h"
#include "apps/ebank/services/config/datapaths.h"
#include "apps/ebank/services/pubfunc/pubfunc.h"
#include "apps/ebank/services/wholefile/wholefile.h"
#include "platform/logger/filelogger.h"
#include "testsupport/file_modes.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using testsupport::permissionBits;

namespace {

TEST(ClientFilesPermissions, FoldersAreOwnerOnlyAndFilesOwnerReadWriteOnly)
{
    const mode_t previousMask = ::umask(022);
    QDir(DataPaths::cacheFolder()).removeRecursively();
    // What an older version left: an open cache folder, store folder and configuration.
    ASSERT_TRUE(QDir().mkpath(DataPaths::storeFolder()));
    ASSERT_TRUE(QDir().mkpath(DataPaths::dataFolder()));
    {
        QFile old(DataPaths::browserConfigFile());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(permissionBits(DataPaths::cacheFolder()), 0755);
    ASSERT_EQ(permissionBits(DataPaths::browserConfigFile()), 0644);

    Config::GetInstance()->init();
    pubFunc *pub = pubFunc::GetInstance();
    ASSERT_TRUE(pub->createDirectory(DataPaths::storeFolder()));
    pub->writeToFile(DataPaths::hostStoreFile(QStringLiteral("ebank.dorvan.test")), QStringLiteral("A1B2"));
    ASSERT_TRUE(WriteWholeFile(DataPaths::downloadRecordFile(), QByteArray(16, '\0')));
    ASSERT_TRUE(WriteWholeFile(DataPaths::browserConfigFile(), "0A1B"));
    ASSERT_TRUE(pub->createDirectory(DataPaths::updateFolder()));
    logger::FileLogger log;
    ASSERT_TRUE(log.setLogFile(DataPaths::logFile(QDate::currentDate())));
    Config::GetInstance()->setItem(QStringLiteral("AuthToken"), QStringLiteral("secret"));

    for (const QString &folder : {DataPaths::cacheFolder(), DataPaths::dataFolder(), DataPaths::storeFolder(),
                                  DataPaths::updateFolder()})
        EXPECT_EQ(permissionBits(folder), 0700) << folder.toStdString();
    for (const QString &file : {DataPaths::settingsFile(), DataPaths::hostStoreFile(QStringLiteral("ebank.dorvan.test")),
                                DataPaths::downloadRecordFile(), DataPaths::browserConfigFile(),
                                DataPaths::logFile(QDate::currentDate()), Config::GetInstance()->GetConfigFilePath()})
        EXPECT_EQ(permissionBits(file), 0600) << file.toStdString();
    ::umask(previousMask);
}

}  // namespace
