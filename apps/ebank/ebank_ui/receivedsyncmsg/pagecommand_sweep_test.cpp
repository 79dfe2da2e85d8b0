// Every dispatcher command with missing, mistyped, oversized and hostile arguments, as a page
// that was taken over could send them, with the recording stand-in tools of pagesweep_test.h.
// Each call must answer with one reply array, at once or late within a bound; no page text may
// reach a shell's script, no option-like page text a tool, and no file outside the test's home
// may change.
#include "apps/ebank/ebank_ui/receivedsyncmsg/dispatchertestcontext_test.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/folderchooser.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/pagesweep_test.h"
#include "apps/ebank/services/config/config.h"
#include "apps/ebank/services/config/datapaths.h"
#include "testsupport/test_files.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace pagesweep;

::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new SweepEnvironment);

// How many deferred calls may wait at once, and how long one may take.
constexpr size_t kRunningAtOnce = 16;
constexpr int kLateReplyBoundMs = 15000;

class PageCommandSweepTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(DataPaths::dataFolder()));
        Config::GetInstance()->init();
        // The user cancels every folder dialog; the system opener is never asked.
        previousChooser = ebank_ui::SetFolderChooser([](const QString &, const QString &, ebank_ui::FolderChosen done) {
            QTimer::singleShot(0, [done] { done(QString()); });
        });
    }
    void TearDown() override { ebank_ui::SetFolderChooser(previousChooser); }

    // Runs the command with args and checks its reply when it answers at once; otherwise counts
    // it among the calls whose late reply is still to come. The tools of a few deferred calls
    // run side by side, so that the sweep stays fast; more would only crowd the machine.
    void send(const std::string &name, const QList<QVariant> &args)
    {
        std::wstring reply;
        dispatcher.OnProcessMessageReceived(name, args, true, reply);
        if (reply.empty()) {
            ++deferred;
            ASSERT_TRUE(QTest::qWaitFor([&] { return deferred - context.lateReplies.size() < kRunningAtOnce; },
                                        kLateReplyBoundMs))
                << name << ": no late reply within " << kLateReplyBoundMs << " ms";
        } else
            EXPECT_TRUE(isReplyArray(reply)) << name << ": " << QString::fromStdWString(reply).left(200).toStdString();
    }

    // Every deferred call answers once, within the bound, with a reply array.
    void expectLateReplies()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return context.lateReplies.size() >= deferred; }, kLateReplyBoundMs))
            << context.lateReplies.size() << " of " << deferred << " late replies came";
        QTest::qWait(200);
        EXPECT_EQ(context.lateReplies.size(), deferred);
        for (const std::wstring &reply : context.lateReplies)
            EXPECT_TRUE(isReplyArray(reply)) << QString::fromStdWString(reply).left(200).toStdString();
    }

    DispatcherTestContext context;
    receivedSyncMsg dispatcher{nullptr, &context};
    ebank_ui::FolderChooser previousChooser;
    size_t deferred = 0;
};

}  // namespace

TEST_F(PageCommandSweepTest, EveryCommandAnswersHostileArgumentsSafely)
{
    const QStringList sentinelBefore = listing(g_sentinel->path());
    // Unread: a 1 MiB argument would be in each missing-argument line, and a large process
    // forks its tools slowly.
    const QtMessageHandler previousHandler = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const QList<QVariant> values = sweepValues();
    for (const receivedSyncMsg::Command &command : receivedSyncMsg::commands()) {
        send(command.name, {});
        for (const QVariant &value : values) {
            for (const QList<QVariant> &args : argumentShapes(value))
                send(command.name, args);
            if (HasFatalFailure())
                return;
        }
        // The next command starts from a fresh client folder: no setting grows without end.
        send("clearSSLCache", {});
    }
    expectLateReplies();
    qInstallMessageHandler(previousHandler);

    expectNothingEscaped(sentinelBefore);
    // The sweep did start tools: the stubs were where the commands look.
    const QString runs = QString::fromUtf8(testsupport::fileContent(stubFile(QStringLiteral("runs.log"))));
    EXPECT_TRUE(runs.contains(QStringLiteral("sh [-c]"))) << runs.left(4000).toStdString();
    EXPECT_TRUE(runs.contains(QStringLiteral("probe.sh"))) << runs.left(4000).toStdString();
}
