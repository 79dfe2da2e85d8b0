// The password-input plug-in start: skipped without settings, the guard started (detached, no
// shell) unless exactly two plug-in processes run.
#include "apps/ebank/ebank_ui/mainwindow/passwordplugin.h"

#include "platform/process_list/processlist.h"
#include "testsupport/test_files.h"
#include "testsupport/wait_until.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using ebank_ui::PasswordPluginStart;

class PasswordPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // A stand-in guard in a folder whose name holds a blank: it writes its arguments.
        guard = m_dir.filePath(QStringLiteral("guard dir/guard"));
        marker = m_dir.filePath(QStringLiteral("started"));
        testsupport::writeFile(guard, "#!/bin/sh\necho \"$@\" >> \"$HV_MARKER\"\n");
        QFile::setPermissions(guard, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("HV_MARKER", QFile::encodeName(marker));
        // A process name no other process carries.
        name = QStringLiteral("hvPwdPlugin") + QString::number(QCoreApplication::applicationPid());
    }
    void TearDown() override
    {
        for (auto &process : running) {
            process->kill();
            process->waitForFinished();
        }
    }
    // Runs count processes whose command line carries the plug-in's name: a copy of sleep under
    // that name, started without a shell. A shell would fork for its command, and until the
    // fork has become the command it carries the shell's command line too, counting twice.
    void runPlugins(int count)
    {
        const QString plugin = m_dir.filePath(name);
        if (!QFile::exists(plugin))
            ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), plugin));
        for (int i = 0; i < count; ++i) {
            running.emplace_back(new QProcess);
            running.back()->start(plugin, {QStringLiteral("30")});
            ASSERT_TRUE(running.back()->waitForStarted());
        }
    }
    QString command() const { return QLatin1Char('"') + guard + QStringLiteral("\" --from-client"); }

    QTemporaryDir m_dir;
    QString guard;
    QString marker;
    QString name;
    std::vector<std::unique_ptr<QProcess>> running;
};

TEST_F(PasswordPluginTest, SkippedWhenNotConfigured)
{
    EXPECT_EQ(ebank_ui::StartPasswordPluginIfNeeded(QString(), command()), PasswordPluginStart::NotConfigured);
    EXPECT_EQ(ebank_ui::StartPasswordPluginIfNeeded(name, QString()), PasswordPluginStart::NotConfigured);
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(PasswordPluginTest, GuardStartsUnlessExactlyTwoRun)
{
    for (int count : {0, 1, 2, 3}) {
        TearDown();
        running.clear();
        QFile::remove(marker);
        runPlugins(count);
        EXPECT_EQ(processlist::countProcessesWhoseCommandLineContains(name), count);
        const PasswordPluginStart result = ebank_ui::StartPasswordPluginIfNeeded(name, command());
        if (count == 2) {
            EXPECT_EQ(result, PasswordPluginStart::AlreadyRunning);
            QTest::qWait(200);
            EXPECT_FALSE(QFile::exists(marker));
        } else {
            EXPECT_EQ(result, PasswordPluginStart::Started) << count;
            ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::fileContent(marker) == QByteArray("--from-client\n"); }, 10000));
        }
    }
}

TEST_F(PasswordPluginTest, MissingGuardIsReported)
{
    EXPECT_EQ(ebank_ui::StartPasswordPluginIfNeeded(name, m_dir.filePath(QStringLiteral("absent"))),
              PasswordPluginStart::StartFailed);
}

}  // namespace
