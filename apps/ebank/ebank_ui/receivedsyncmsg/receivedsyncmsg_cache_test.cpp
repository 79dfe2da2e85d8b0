// Cache clearing and client reset through the dispatcher, under a home folder of the test's own.
#include "apps/ebank/ebank_ui/receivedsyncmsg/dispatchertestcontext_test.h"
#include "apps/ebank/services/config/datapaths.h"
#include "platform/logger/filelogger.h"
#include "testsupport/test_files.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What a command answers when its handler appends nothing to the result list; both cache handlers
// leave the list untouched, so the tests have to look at the disk or at the context to see what
// was done.
const std::wstring kEmptyReply = L"[\n]\n";

// Points HOME at "<temporary>/my home" for the test's life.
class CacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The space in the folder name is part of the test: a removal that put the path through a
        // shell unquoted would break it in two at this point.
        m_home = m_dir.filePath(QStringLiteral("my home"));
        ASSERT_TRUE(QDir().mkpath(m_home));
        // Saved before the override so that TearDown can put it back; HOME belongs to the whole
        // process, and tests that run later in it would otherwise inherit the temporary folder.
        m_previousHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_home));
        // Guards the real home folder: clearSSLCache removes recursively whatever cacheFolder()
        // returns, so a path outside the temporary folder must end the test here. A fatal failure
        // in SetUp keeps the test body from running.
        ASSERT_EQ(DataPaths::cacheFolder(), m_home + QStringLiteral("/.cache/halvor/DorvanClient"));
    }
    void TearDown() override { qputenv("HOME", m_previousHome); }

    QTemporaryDir m_dir;
    QString m_home;
    QByteArray m_previousHome;
    DispatcherTestContext context;
    // Declared after context, whose address it takes, so it is built later and destroyed earlier.
    // It is built before SetUp changes HOME, which does no harm to the removal because
    // clearSSLCache asks for the cache folder on each call.
    receivedSyncMsg dispatcher{nullptr, &context};
};

}  // namespace

TEST_F(CacheTest, ClearSslCacheRemovesExactlyTheCacheFolderAndTheClientStartsAfresh)
{
    const QString cache = DataPaths::cacheFolder();
    // Both values differ from those of a first start, so the checks at the end can tell a settings
    // file made anew from one that survived the removal.
    testsupport::writeFile(DataPaths::settingsFile(), "[General]\nVersionName=2.0.0.0\nProxy=user-choice\n");
    testsupport::writeFile(DataPaths::hostStoreFile(QStringLiteral("ebank.dorvan.test")), "stored");
    testsupport::writeFile(DataPaths::sdkDataFolder() + QStringLiteral("/key"), "sdk");
    // Beside it: what a shell would have hit by splitting the path at the space, another
    // client's folder, and a folder that a link inside the cache folder leads to.
    testsupport::writeFile(m_dir.filePath(QStringLiteral("my")), "split");
    testsupport::writeFile(m_home + QStringLiteral("/.cache/halvor/Other/keep"), "other");
    // Shares the whole folder name as a prefix, so a removal by pattern such as "DorvanClient*"
    // would take it too.
    testsupport::writeFile(m_home + QStringLiteral("/.cache/halvor/DorvanClient.txt"), "near");
    testsupport::writeFile(m_dir.filePath(QStringLiteral("elsewhere/keep")), "linked");
    // QFile::link creates no parent folders, so this has to come after the writes that bring the
    // config folder into being. A removal that followed the link would delete elsewhere/keep.
    ASSERT_TRUE(QFile::link(m_dir.filePath(QStringLiteral("elsewhere")), cache + QStringLiteral("/config/link")));

    logger::FileLogger *log = logger::FileLogger::createInstance(QCoreApplication::instance());
    ASSERT_TRUE(log->setLogFile(DataPaths::logFile(QDate::currentDate())));
    // Puts a line into the old log file while it is open. On Unix a removed file that is still
    // open goes on accepting writes, so without the reopen in clearSSLCache later lines would
    // vanish with no error.
    log->write(logger::Level::Info, QStringLiteral("before"), "f", "f.cpp", 1);

    // The argument changes nothing: the row for this command has no count test and the handler
    // does not name its argument list.
    EXPECT_EQ(replyOf(dispatcher, context, "clearSSLCache", {QStringLiteral("ignored")}), kEmptyReply);

    EXPECT_FALSE(QFileInfo::exists(DataPaths::hostStoreFile(QStringLiteral("ebank.dorvan.test"))));
    EXPECT_FALSE(QFileInfo::exists(DataPaths::sdkDataFolder()));
    // The stores and the SDK data must stay gone: Config's init() runs right after the removal and
    // makes the settings anew, but it must not bring these folders back.
    EXPECT_FALSE(QFileInfo::exists(DataPaths::storeFolder()));
    for (const QString &kept : QStringList{m_dir.filePath(QStringLiteral("my")), m_home + QStringLiteral("/.cache/halvor/Other/keep"),
                                m_home + QStringLiteral("/.cache/halvor/DorvanClient.txt"),
                                m_dir.filePath(QStringLiteral("elsewhere/keep"))})
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();

    // The settings file as at the first start, and the log going on in a new file.
    QSettings settings(DataPaths::settingsFile(), QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("General/VersionName")).toString(), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(settings.value(QStringLiteral("General/Proxy")).toString(), QString());
    log->write(logger::Level::Info, QStringLiteral("after"), "f", "f.cpp", 2);
    const QByteArray logText = testsupport::fileContent(DataPaths::logFile(QDate::currentDate()));
    EXPECT_TRUE(logText.contains("] after (")) << logText.constData();
    // Together with the check above this shows a new file at the same path: "after" arrived in it,
    // and "before" went with the old one.
    EXPECT_FALSE(logText.contains("before"));
}

TEST_F(CacheTest, ACacheFolderThatIsALinkLosesOnlyTheLink)
{
    const QString target = m_dir.filePath(QStringLiteral("real cache"));
    testsupport::writeFile(target + QStringLiteral("/data/keep"), "kept");
    // Makes only the parent folders. The last path component has to stay free, because QFile::link
    // fails when the link name already exists.
    ASSERT_TRUE(QDir().mkpath(m_home + QStringLiteral("/.cache/halvor")));
    ASSERT_TRUE(QFile::link(target, DataPaths::cacheFolder()));

    EXPECT_EQ(replyOf(dispatcher, context, "clearSSLCache", {}), kEmptyReply);
    EXPECT_EQ(testsupport::fileContent(target + QStringLiteral("/data/keep")), "kept");
    // The link is gone and the target's content is untouched; the first start that follows then
    // makes a real folder in its place, as the next check shows for the data folder.
    EXPECT_FALSE(QFileInfo(DataPaths::cacheFolder()).isSymLink());
    EXPECT_TRUE(QFileInfo(DataPaths::dataFolder()).isDir());
}

TEST_F(CacheTest, ClientCacheAndResetClearTheEnginesCache)
{
    EXPECT_EQ(replyOf(dispatcher, context, "clearClientCache", {}), kEmptyReply);
    // The table gives resetClient the same handler as clearClientCache, so the argument 1 is
    // ignored and the context still receives 0. That is where the two zeros expected below come
    // from.
    EXPECT_EQ(replyOf(dispatcher, context, "resetClient", {1}), kEmptyReply);
    EXPECT_EQ(context.clearedCaches, (std::vector<int>{0, 0}));
    EXPECT_EQ(replyOf(dispatcher, context, "clearWebBrowserCache", {}), kEmptyReply);
    // Still two entries: clearWebBrowserCache is bound to doNothing and must not reach the
    // context.
    EXPECT_EQ(context.clearedCaches.size(), 2u);
}
