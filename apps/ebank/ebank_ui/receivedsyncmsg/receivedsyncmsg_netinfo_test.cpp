/*
 * Runs the network diagnostics and time line commands through the dispatcher, with stubs in place
 * of ip, netstat and ping. A test sets what ping prints for a host, makes the call, and checks the
 * reply, the arguments the stubs recorded, the log and the report files. "call" gives the values
 * of the answer even when it comes late, while "callNow" returns at once, with empty text if the
 * answer is still to come. Report files and stub records outlast a single call, so a test that
 * needs a clean start clears them first.
 */
#include "apps/ebank/ebank_ui/receivedsyncmsg/networkcommands_fixture_test.h"

#include "apps/ebank/services/config/datapaths.h"
#include "testsupport/log_capture.h"
#include "testsupport/test_environment.h"
#include "testsupport/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using nettest::Dispatcher;
using nettest::StubTools;

namespace {

const QString kSeparator = QString(30, QLatin1Char('=')) + QStringLiteral("[TCP/IP]") + QString(30, QLatin1Char('='));

// The header's four lines, then the rest of the report.
QString bodyAfterHeader(const QString &report)
{
    // The header's fourth line ends in a line break, so a report of the header alone splits into
    // five pieces, the last one empty, and its body is the empty string.
    QStringList lines = report.split(QLatin1Char('\n'));
    EXPECT_GE(lines.size(), 4) << report.toStdString();
    // EXPECT_GE only records the failure, so this return keeps the indexing below within the list.
    if (lines.size() < 4)
        return QString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^开始测试时间：\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
    // Without the file each value is empty, leaving the two blanks between the three names and the
    // empty brackets. Where the file exists the text depends on the machine and isn't checked.
    if (!QFile::exists(QStringLiteral("/etc/os-version"))) {
        EXPECT_EQ(lines[1], QStringLiteral("操作系统信息：  ()"));
    }
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[3], kSeparator);
    return lines.mid(4).join(QLatin1Char('\n'));
}

QString report(const QVariantList &reply)
{
    // value(0) of an empty list is an invalid QVariant, so a missing answer fails here and goes on
    // as empty text instead of reading past the end.
    EXPECT_EQ(reply.size(), 1);
    return reply.value(0).toString();
}

}  // namespace

TEST(NetInfoCommands, TheReportHoldsTheHeaderAndEachToolsOutputInOrder)
{
    Dispatcher d;
    // A fresh client has no "config" folder yet.
    QDir(DataPaths::storeFolder()).removeRecursively();
    StubTools::setPingReply(QStringLiteral("ebank.dorvan.test"), "bank ping\n");
    StubTools::setPingReply(QStringLiteral("cdn.dorvan.test"), "cdn ping\n");
    StubTools::clearRuns();

    const QString text = report(d.call("getNetInfo", {QStringLiteral("ebank.dorvan.test"), QStringLiteral("cdn.dorvan.test")}));
    // The tracert title has nothing beneath it because the script starts no tool for it; the four
    // recorded runs below show the same.
    EXPECT_EQ(bodyAfterHeader(text), QStringLiteral("正在采集网络信息，请不要关闭窗口。\n"
                                                    "ip output\n"
                                                    "netstat output\n"
                                                    "ping 域名：ebank.dorvan.test\n"
                                                    "bank ping\n"
                                                    "ping CDN：cdn.dorvan.test\n"
                                                    "cdn ping\n"
                                                    "tracert 域名：ebank.dorvan.test\n"
                                                    "finish\n"));
    EXPECT_EQ(StubTools::runs(), QStringList({QStringLiteral("ip [addr] [show]"), QStringLiteral("netstat [-ant]"),
                                              QStringLiteral("ping [-c] [4] [ebank.dorvan.test]"),
                                              QStringLiteral("ping [-c] [4] [cdn.dorvan.test]")}));
    // The report stays in the two files.
    EXPECT_EQ(QString::fromUtf8(testsupport::fileContent(DataPaths::netInfoFile()) +
                                testsupport::fileContent(DataPaths::netInfoFinishedFile())),
              text);
}

// Report files left as named pipes are replaced, never opened: writing into one would wait for
// a reader, on the main thread. The report comes as from a fresh client.
TEST(NetInfoCommands, ReportFilesLeftAsNamedPipesAreReplaced)
{
    Dispatcher d;
    QDir(DataPaths::storeFolder()).removeRecursively();
    // The folder is made here, ahead of the command, because the pipes have to stand in it before
    // the call.
    ASSERT_TRUE(QDir().mkpath(DataPaths::storeFolder()));
    for (const QString &file : {DataPaths::netInfoFile(), DataPaths::netInfoFinishedFile()})
        ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    StubTools::setPingReply(QStringLiteral("ebank.dorvan.test"), "bank ping\n");
    StubTools::setPingReply(QStringLiteral("cdn.dorvan.test"), "cdn ping\n");

    const QString text = report(d.call("getNetInfo", {QStringLiteral("ebank.dorvan.test"), QStringLiteral("cdn.dorvan.test")}));
    EXPECT_TRUE(bodyAfterHeader(text).endsWith(QStringLiteral("finish\n"))) << text.toStdString();
    // isFile is false for a named pipe, so this holds only if the pipe was replaced by a regular
    // file.
    EXPECT_TRUE(QFileInfo(DataPaths::netInfoFile()).isFile());
    EXPECT_TRUE(QFileInfo(DataPaths::netInfoFinishedFile()).isFile());
}

TEST(NetInfoCommands, HostNamesReachTheToolsAsDataOnly)
{
    Dispatcher d;
    // Appears only if a shell runs some part of the host name.
    const QString marker = testsupport::homeDir() + QStringLiteral("/ran-by-report");
    // Every %1 becomes the marker's path, giving a separator, backticks and $( ) one chance each
    // to run touch. The \c would cut the output short in an echo that reads escapes, and the
    // quotes would end a quoted string if the name were pasted into the script.
    const QString hostile = QStringLiteral("a;touch %1`touch %1`$(touch %1)\\c'\"").arg(marker);
    StubTools::clearRuns();
    testsupport::LogCapture log;
    const QString text = report(d.call("getNetInfo", {hostile, QStringLiteral("-f")}));
    // The tools' complaints (ping's names the host) go nowhere: not into the log, not into the report.
    EXPECT_FALSE(log.text().contains(QStringLiteral("touch"))) << log.text().toStdString();
    EXPECT_FALSE(log.text().contains(QStringLiteral("Command finished"))) << log.text().toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Name or service not known"))) << text.toStdString();
    const QString body = bodyAfterHeader(text);
    EXPECT_TRUE(body.contains(QStringLiteral("ping 域名：") + hostile + QLatin1Char('\n'))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("ping CDN：-f\n"))) << body.toStdString();
    EXPECT_TRUE(body.endsWith(QStringLiteral("tracert 域名：") + hostile + QStringLiteral("\nfinish\n")));
    // An option-like name is not pinged.
    EXPECT_EQ(StubTools::runs(), QStringList({QStringLiteral("ip [addr] [show]"), QStringLiteral("netstat [-ant]"),
                                              QStringLiteral("ping [-c] [4] [%1]").arg(hostile)}));
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(NetInfoCommands, AScriptThatOutlivesItsLimitIsEndedAndAnsweredWithWhatItWrote)
{
    Dispatcher d;
    receivedSyncMsg::WaitLimits limits;
    // Shorter than the slow ping lasts, so the script is still waiting for that tool when the
    // limit strikes.
    limits.scriptEndMs = 4000;
    d.dispatcher.setWaitLimits(limits);
    StubTools::setPingReply(QStringLiteral("slow.dorvan.test"), "slow ping started\n", 20);
    testsupport::LogCapture log;
    const QString body = bodyAfterHeader(
        report(d.call("getNetInfo", {QStringLiteral("slow.dorvan.test"), QStringLiteral("cdn.dorvan.test")}, 15000)));
    // Neither the CDN title nor "finish" follows: the script was cut off during the first ping,
    // and what it had written by then is still reported.
    EXPECT_TRUE(body.endsWith(QStringLiteral("ping 域名：slow.dorvan.test\nslow ping started\n"))) << body.toStdString();
    EXPECT_TRUE(log.text().contains(QStringLiteral("ended at its time limit"))) << log.text().toStdString();

    // Nothing the ended script started writes on into the report.
    const QByteArray written = testsupport::fileContent(DataPaths::netInfoFinishedFile());
    // Ending the shell alone could leave ping running with the output file open; a late write from
    // it would show within this wait.
    QTest::qWait(300);
    EXPECT_EQ(testsupport::fileContent(DataPaths::netInfoFinishedFile()), written);
}

TEST(NetInfoCommands, ANewReportEndsTheRunningOne)
{
    Dispatcher d;
    StubTools::setPingReply(QStringLiteral("slow.dorvan.test"), "slow ping started\n", 20);
    EXPECT_TRUE(d.callNow("getNetInfo", {QStringLiteral("slow.dorvan.test"), QStringLiteral("x")}).empty());
    // Waits until the first script has written its ping output, so that the answer it gives when
    // ended has something to show.
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return testsupport::fileContent(DataPaths::netInfoFinishedFile()).contains("slow ping started"); }, 15000));

    // The first call is answered with what its script wrote, before the second begins.
    EXPECT_TRUE(d.callNow("getNetInfo", {QStringLiteral("ebank.dorvan.test"), QStringLiteral("cdn.dorvan.test")}).empty());
    // Already there when callNow returns. getNetInfo stops the running script first, and its
    // answer has to read the output file before the new call removes it.
    EXPECT_EQ(d.context.lateReplies.size(), 1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.context.lateReplies.size() == 2; }, 30000));
    const QVariantList second = nettest::values(d.context.lateReplies[1]);
    const QString first = report(nettest::values(d.context.lateReplies[0]));
    EXPECT_TRUE(first.endsWith(QStringLiteral("slow ping started\n"))) << first.toStdString();
    EXPECT_TRUE(report(second).endsWith(QStringLiteral("finish\n")));
    // The output file is made anew for each script, so nothing of the first run carries over.
    EXPECT_FALSE(report(second).contains(QStringLiteral("slow")));
}

TEST(NetInfoCommands, WithoutAShellTheReportIsTheHeaderAlone)
{
    Dispatcher d;
    testsupport::LogCapture log;
    QString text;
    {
        // Lives for this one call, so that sh cannot be found when the script is started.
        nettest::NoToolsOnPath noTools;
        text = report(d.call("getNetInfo", {QStringLiteral("ebank.dorvan.test"), QStringLiteral("cdn.dorvan.test")}));
    }
    // The output file is removed before the start, so text from an earlier report can't slip in
    // behind the header.
    EXPECT_EQ(bodyAfterHeader(text), QString());
    EXPECT_TRUE(log.text().contains(QStringLiteral("Failed to start the process"))) << log.text().toStdString();
}

TEST(NetInfoCommands, TimeLineIsReadAndCleared)
{
    Dispatcher d;
    // Looks like JSON but is treated as plain text: the reply must hold it unchanged, blanks and
    // line breaks included.
    const QByteArray timeLine = "[\n   [\n      {\n         \"nodeName\" : \"start\"\n      }\n   ]\n]\n";
    testsupport::writeFile(DataPaths::timeLineFile(), timeLine);
    EXPECT_EQ(d.call("getTimeLines"), QVariantList{QString::fromUtf8(timeLine)});
    EXPECT_EQ(d.callNow("clearTimeLines"), std::wstring(L"[\n]\n"));
    EXPECT_FALSE(QFile::exists(DataPaths::timeLineFile()));
    // A missing file still gives one value, an empty text, and not an empty list.
    EXPECT_EQ(d.call("getTimeLines"), QVariantList{QString()});
    // Clearing again with no file left gives the same reply as the first time.
    EXPECT_EQ(d.callNow("clearTimeLines"), std::wstring(L"[\n]\n"));
}
