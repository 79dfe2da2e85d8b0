// Plug-in and application installation through the dispatcher, with the stub opener and
// installer of the test settings (they log their arguments to "<tool>.log").
#include "apps/ebank/ebank_ui/receivedsyncmsg/dispatchertestcontext_test.h"
#include "testsupport/test_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A result list without values. repairPlugin answers with it whether it opened a package or
// refused the name, so the reply alone can't tell the two apart and the tests read the opener's
// log as well.
const std::wstring kEmptyReply = L"[\n]\n";

// gtest builds a new fixture for each test, so context and dispatcher start fresh, while the stub
// tools and their logs lie on disk and outlive a test.
class InstallTest : public ::testing::Test
{
protected:
    // The stubs add to their logs, and the tests compare whole log contents, so a line left by an
    // earlier run would break them.
    void SetUp() override
    {
        QFile::remove(openerLog());
        QFile::remove(installerLog());
    }
    static QString openerLog() { return standInFolder() + QStringLiteral("/opener.sh.log"); }
    static QString installerLog() { return standInFolder() + QStringLiteral("/installer.sh.log"); }

    // The report of one installApp call, parsed; the report text must be one JSON object.
    QJsonObject install(const QList<QVariant> &args)
    {
        // Two layers of JSON: the reply is an array whose one element is a string, and that string
        // is itself the text of the report object.
        const QJsonArray reply =
            QJsonDocument::fromJson(QString::fromStdWString(replyOf(dispatcher, context, "installApp", args)).toUtf8())
                .array();
        // A wrong size doesn't end the helper: at(0) of an empty array reads as empty text, which
        // then fails the parse check below.
        EXPECT_EQ(reply.size(), 1);
        QJsonParseError error;
        const QJsonDocument report = QJsonDocument::fromJson(reply.at(0).toString().toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << reply.at(0).toString().toStdString();
        return report.object();
    }

    // The expected report. Both path keys hold the path as the page gave it, not a resolved one,
    // and success is the number 1 or 0.
    static QJsonObject report(const QString &path, int flag, const QString &msg, int success)
    {
        return {{QStringLiteral("application_path"), path}, {QStringLiteral("file_path"), path},
                {QStringLiteral("flag"), flag}, {QStringLiteral("msg"), msg}, {QStringLiteral("success"), success}};
    }

    // Declared before the dispatcher, which takes its address: members are built in this order and
    // destroyed in reverse, so the context outlives its user.
    DispatcherTestContext context;
    receivedSyncMsg dispatcher{nullptr, &context};
};

}  // namespace

TEST_F(InstallTest, SecurityToolNamesAndFolders)
{
    const QString depend = QCoreApplication::applicationDirPath() + QStringLiteral("/depend/");
    struct Case {
        const char *command;
        QVariant number;
        std::wstring reply;
    };
    const auto one = [](const QString &text) { return L"[\n    \"" + text.toStdWString() + L"\"\n]\n"; };
    // The number goes through QVariant::toInt: 2.0 becomes 2 and finds the second tool, while
    // "one" becomes 0 and finds none. The deb folder is the same for both tools, yet 3 still gets
    // nothing because the tool is looked up first.
    const Case cases[] = {
        {"getControlDebName", 1, one(QStringLiteral("ftgm.deb"))},
        {"getControlDebName", 2.0, one(QStringLiteral("signmessenger.deb"))},
        {"getControlDebPath", 1, one(depend)},
        {"getControlDebPath", 2, one(depend)},
        {"getControlDebPath", 3, kEmptyReply},
        {"getControlDebPath", QStringLiteral("one"), kEmptyReply},
        {"getControlBinName", 1, one(QStringLiteral("InterPass3000GM_SKF_Manager"))},
        {"getControlBinName", 0, kEmptyReply},
        {"getControlBinPath", 2, one(QStringLiteral("/opt/apps/cn.microdone.signmessenger.dl/files/"))},
        {"getControlBinPath", 1, one(QStringLiteral("/opt/apps/com.ftsafe.interpass3000-dlrbank/files/bin/"))},
        {"getControlBinPath", -1, kEmptyReply},
    };
    for (const Case &c : cases)
        EXPECT_EQ(replyOf(dispatcher, context, c.command, {c.number}), c.reply) << c.command << " " << c.number.toString().toStdString();
}

TEST_F(InstallTest, InstallAppOpensOnlyFilesOfTheTrustedFolders)
{
    const QString x = QStringLiteral("x");
    // Three arguments are one too few. The count is checked before anything is read, so the report
    // holds an empty path and flag 0 instead of "x".
    EXPECT_EQ(install({x, x, 5000}), report(QString(), 0, QStringLiteral("缺少入参"), 0));
    // Flags other than 1 and 2 start nothing and still report success.
    EXPECT_EQ(install({x, x, 5000, 0}), report(x, 0, QStringLiteral("应用程序安装成功"), 1));

    // An installer in the trusted folder, whose name holds a quote: opened with its path alone.
    const QString installer = standInFolder() + QStringLiteral("/depend/my \"tool\".deb");
    testsupport::writeFile(installer, "package");
    // The second argument is the page's option text, the third the wait and the fourth the flag.
    // Had the option text been passed on, it would show up in the opener's log.
    EXPECT_EQ(install({installer, QStringLiteral("-a --args; rm -rf ~"), 5000, 2}),
              report(installer, 2, QStringLiteral("应用程序安装成功"), 1));
    // The path travels as one argument with no shell between, so its blank and quotes arrive
    // unchanged.
    EXPECT_EQ(testsupport::fileContent(openerLog()), installer.toUtf8() + "\n");

    // Files elsewhere, also through ".." or a link, in a sibling folder whose name begins with
    // the trusted one's, and missing ones are refused unopened.
    const QString outside = standInFolder() + QStringLiteral("/outside.deb");
    // The file really exists, so its refusal is due to where it lies and not to its absence.
    testsupport::writeFile(outside, "package");
    const QString sibling = standInFolder() + QStringLiteral("/depend-x/tool.deb");
    testsupport::writeFile(sibling, "package");
    const QString link = standInFolder() + QStringLiteral("/plugins/link.deb");
    // Must succeed: without the link this case would be just another missing file and prove
    // nothing about links.
    ASSERT_TRUE(QFile::link(outside, link));
    // The last two are the trusted folder itself and an empty path. Flag 1 is valid, so each path
    // gets past the flag check and is refused by the folder check.
    for (const QString &path : QStringList{outside, standInFolder() + QStringLiteral("/depend/../outside.deb"), link, sibling,
                                QStringLiteral("/bin/sh"), standInFolder() + QStringLiteral("/depend/absent.deb"),
                                standInFolder() + QStringLiteral("/depend"), QString()})
        EXPECT_EQ(install({path, x, 5000, 1}), report(path, 1, QStringLiteral("应用程序安装失败"), 0)) << path.toStdString();
    // Still the single line of the accepted installer, so none of the refused paths reached the
    // opener.
    EXPECT_EQ(testsupport::fileContent(openerLog()), installer.toUtf8() + "\n");

    // An opener that cannot be started is a failure.
    const QString opener = standInFolder() + QStringLiteral("/opener.sh");
    ASSERT_TRUE(QFile::rename(opener, opener + QStringLiteral(".away")));
    // The same installer was accepted above, so this failure can only come from the opener not
    // starting.
    EXPECT_EQ(install({installer, x, 5000, 1}), report(installer, 1, QStringLiteral("应用程序安装失败"), 0));
    // SetUp clears only the logs, so a tool left renamed would be missing for later tests.
    ASSERT_TRUE(QFile::rename(opener + QStringLiteral(".away"), opener));
}

TEST_F(InstallTest, RepairPluginOpensOnePackageOfThePluginFolder)
{
    EXPECT_EQ(replyOf(dispatcher, context, "repairPlugin", {QStringLiteral("SafeInput")}), kEmptyReply);
    EXPECT_EQ(testsupport::fileContent(openerLog()), standInFolder().toUtf8() + "/plugins/SafeInput.deb\n");

    // The name with a zero character is refused too: passed on as a C string, "a", zero, "b" would
    // end after "a".
    for (const QString &name : QStringList{QStringLiteral("../../etc/passwd"), QStringLiteral("a/b"), QStringLiteral("a\\b"),
                                QStringLiteral(".hidden"), QStringLiteral("-x"), QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
                                QString()})
        EXPECT_EQ(replyOf(dispatcher, context, "repairPlugin", {name}), kEmptyReply) << name.toStdString();
    EXPECT_EQ(testsupport::fileContent(openerLog()), standInFolder().toUtf8() + "/plugins/SafeInput.deb\n");
}

TEST_F(InstallTest, TwoInstallationsGiveTwoFinishReactions)
{
    // Attached before the first start, so that no finish signal can be missed.
    QSignalSpy finished(&dispatcher, &receivedSyncMsg::installPluginsFinsh);
    // Both reply at once, before their installers have ended.
    EXPECT_EQ(replyOf(dispatcher, context, "startInstallAllPlugins", {}), kEmptyReply);
    EXPECT_EQ(replyOf(dispatcher, context, "startInstallAllPlugins", {}), kEmptyReply);
    EXPECT_EQ(finished.count(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }, 20000)) << finished.count();
    // Leaves time for a surplus third signal to arrive before the count is checked again.
    QTest::qWait(100);
    EXPECT_EQ(finished.count(), 2);
    // The stub logs its arguments with a blank between them: the package folder, then the
    // extension. Both runs write the same line, so it doesn't matter which ends first.
    const QByteArray run = standInFolder().toUtf8() + "/plugins/ .deb\n";
    EXPECT_EQ(testsupport::fileContent(installerLog()), run + run);
}
