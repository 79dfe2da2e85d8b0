// Security checks through the dispatcher, with a stub probe tool whose output each test sets
// (PROBE_STUB_OUTPUT) and children under names no other process has.
#include "apps/ebank/ebank_ui/receivedsyncmsg/dispatchertestcontext_test.h"
#include "testsupport/log_capture.h"
#include "testsupport/test_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Sends the process, firewall, antivirus and certificate commands to the dispatcher and compares
// the replies with what the stub probe printed or how many children run. A global environment
// first writes shell scripts and a settings file into one temporary folder and names that file in
// HALVOR_SETTINGS. The fixture deletes the probe's log before each test, so the log's content, or
// its absence, shows what that test ran. The folder pointer is shared by the helpers and can be
// used only between the environment's SetUp and TearDown.
QTemporaryDir *g_standIns = nullptr;

// Called for the settings file and again by the antivirus test, so both hold the same name. Four
// letters and a process id of up to seven digits stay within the 15 characters Linux keeps of a
// process name.
QString antivirusName()
{
    return QStringLiteral("hvav") + QString::number(QCoreApplication::applicationPid());
}

// Stand-in tools that log their arguments, one line per run, to "<tool>.log", and settings
// naming them. Written before anything reads the settings.
class StandInSettings : public ::testing::Environment
{
public:
    void SetUp() override
    {
        g_standIns = new QTemporaryDir;
        ASSERT_TRUE(g_standIns->isValid());
        const QString dir = g_standIns->path();
        // "$0.log" is the script's own path with a suffix, so probe.sh logs to probe.sh.log beside
        // it. The logging line comes first, so a run is recorded whatever the body does.
        const auto tool = [&](const QString &name, const QByteArray &body) {
            const QString path = dir + QLatin1Char('/') + name;
            testsupport::writeFile(path, "#!/bin/sh\necho \"$@\" >> \"$0.log\"\n" + body);
            // Without the execute bit the scripts could not be started as programs.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        // The variable is read at each run from the inherited environment, so a test can change
        // the output with qputenv without rewriting the script. printf adds no newline.
        tool(QStringLiteral("probe.sh"), "printf '%s' \"$PROBE_STUB_OUTPUT\"\n");
        tool(QStringLiteral("opener.sh"), "");
        tool(QStringLiteral("installer.sh"), "sleep 0.3\n");
        ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/depend")));
        ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/plugins")));
        const QString settings = dir + QStringLiteral("/halvor.ini");
        testsupport::writeFile(settings, "[General]\n"
                                         "probeToolPath=" + dir.toUtf8() + "/probe.sh\n"
                                         "antivirusProcessName=" + antivirusName().toUtf8() + "\n"
                                         "pluginPackageFolder=" + dir.toUtf8() + "/plugins\n"
                                         "pluginPackageExtension=.deb\n"
                                         "pluginInstallerPath=" + dir.toUtf8() + "/installer.sh\n"
                                         "applicationOpenerPath=" + dir.toUtf8() + "/opener.sh\n"
                                         "installTrustedFolders=" + dir.toUtf8() + "/depend," + dir.toUtf8() + "/plugins\n");
        qputenv("HALVOR_SETTINGS", QFile::encodeName(settings));
    }
    void TearDown() override { delete g_standIns; }
};
::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new StandInSettings);

// Parses the reply so that tests compare values, not layout. Text that is no JSON array gives an
// empty array, which fails against an expected one-element answer.
QJsonArray values(const std::wstring &reply)
{
    return QJsonDocument::fromJson(QString::fromStdWString(reply).toUtf8()).array();
}

// The expected reply is an array holding one string that is itself JSON text. toJson indents by
// default and QJsonObject sorts its keys, so the text can be compared exactly.
QJsonArray certResult(bool found)
{
    const QJsonObject result{{QStringLiteral("chain_root_state"), found ? QStringLiteral("success") : QStringLiteral("fail")},
                             {QStringLiteral("sec_level"), found ? 0 : 1},
                             {QStringLiteral("success"), found ? 1 : 0}};
    return {QString::fromUtf8(QJsonDocument(result).toJson())};
}

// Copies of sleep under one name, ended with the test.
class NamedChildren
{
public:
    explicit NamedChildren(const QString &name) : m_program(m_dir.filePath(name))
    {
        // QFile::copy carries the permissions over, so the copy is executable, and a process
        // started from it runs under the file's name.
        QFile::copy(QStringLiteral("/bin/sleep"), m_program);
    }
    ~NamedChildren()
    {
        // Waiting after the kill means a child has normally gone before its folder is removed and
        // before a later test counts processes.
        for (auto &child : m_children) {
            child->kill();
            child->waitForFinished(5000);
        }
    }
    // False when the child has not started within five seconds. Its 60-second sleep keeps it
    // running while the test counts.
    bool startOne()
    {
        m_children.emplace_back(new QProcess);
        m_children.back()->start(m_program, {QStringLiteral("60")});
        return m_children.back()->waitForStarted(5000);
    }

private:
    // Must stay ahead of m_program, whose initialiser asks it for a path.
    QTemporaryDir m_dir;
    QString m_program;
    std::vector<std::unique_ptr<QProcess>> m_children;
};

class SecurityChecksTest : public ::testing::Test
{
protected:
    void SetUp() override { QFile::remove(probeLog()); }
    static QString probeLog() { return standInFolder() + QStringLiteral("/probe.sh.log"); }

    // Declared before the dispatcher, which holds its address, so it is built first and destroyed
    // last.
    DispatcherTestContext context;
    receivedSyncMsg dispatcher{nullptr, &context};
};

}  // namespace

// Outside the unnamed namespace, so other test sources can link to it. It dereferences the folder
// pointer and so needs the environment's SetUp to have run.
QString standInFolder()
{
    return g_standIns->path();
}

TEST_F(SecurityChecksTest, ProbeOutputsGiveTheFirewallAndCertificateAnswers)
{
    struct Case {
        const char *output;  // null: the probe tool is missing
        bool firewallOn;
        bool certFound;
    };
    // The two answers look for different digits: a 0 turns the firewall off, a 1 means the
    // certificate was found. So "10" gives off and found, while empty output gives on and not
    // found.
    const Case cases[] = {
        {"1", true, true},
        {"0", false, false},
        {"10", false, true},
        {"", true, false},
        {nullptr, true, false},
    };
    const QString probe = standInFolder() + QStringLiteral("/probe.sh");
    const QString hidden = probe + QStringLiteral(".away");
    for (const Case &c : cases) {
        qputenv("PROBE_STUB_OUTPUT", c.output ? QByteArray(c.output) : QByteArray());
        // With the script renamed away nothing is logged, which is why five cases leave only four
        // pairs of lines in the log.
        if (!c.output) {
            ASSERT_TRUE(QFile::rename(probe, hidden));
        }
        EXPECT_EQ(values(replyOf(dispatcher, context, "checkFirewall", {})), QJsonArray{c.firewallOn})
            << (c.output ? c.output : "missing");
        EXPECT_EQ(values(replyOf(dispatcher, context, "checkCertChain", {QStringLiteral("0a1b"), 1.0})),
                  certResult(c.certFound))
            << (c.output ? c.output : "missing");
        if (!c.output) {
            ASSERT_TRUE(QFile::rename(hidden, probe));
        }
    }
    // The probe was asked with one word each time, never through a shell line.
    EXPECT_EQ(testsupport::fileContent(probeLog()), QByteArray("firewall\ncheckCertChain_RSA\n").repeated(4));
}

// Neither another number nor text equals type 1, so the reply is an empty array. Leaving out the
// type gives the same reply.
TEST_F(SecurityChecksTest, CertChainChecksOnlyTheRsaType)
{
    qputenv("PROBE_STUB_OUTPUT", "1");
    EXPECT_EQ(replyOf(dispatcher, context, "checkCertChain", {QStringLiteral("0a1b"), 2.0}), L"[\n]\n");
    EXPECT_EQ(replyOf(dispatcher, context, "checkCertChain", {QStringLiteral("0a1b"), QStringLiteral("x")}), L"[\n]\n");
    EXPECT_EQ(replyOf(dispatcher, context, "checkCertChain", {QStringLiteral("0a1b")}), L"[\n]\n");
    EXPECT_FALSE(QFile::exists(probeLog()));  // nothing ran
    // Comes after the log check because this call does run the probe. An integer 1 works like the
    // 1.0 a page sends, and the empty first argument makes no difference.
    EXPECT_EQ(values(replyOf(dispatcher, context, "checkCertChain", {QString(), 1})), certResult(true));
}

TEST_F(SecurityChecksTest, ProcessesAreCountedByTheirExactName)
{
    const QString name = QStringLiteral("hvpc") + QString::number(QCoreApplication::applicationPid());
    NamedChildren children(name);
    EXPECT_EQ(values(replyOf(dispatcher, context, "getProcessIdByName", {name})), QJsonArray{0});
    ASSERT_TRUE(children.startOne());
    EXPECT_EQ(values(replyOf(dispatcher, context, "getProcessIdByName", {name})), QJsonArray{1});
    // Part of the name, a pattern or shell text never matches, and nothing runs it.
    const QString planted = standInFolder() + QStringLiteral("/planted");
    // The first entry is the three-letter start "hvp"; the last two would create the planted file
    // if a shell ever ran them.
    for (const QString &other : QStringList{name.left(3), QStringLiteral("hvpc.*"), name + QStringLiteral("; touch ") + planted,
                                 QStringLiteral("$(touch ") + planted + QStringLiteral(")")})
        EXPECT_EQ(values(replyOf(dispatcher, context, "getProcessIdByName", {other})), QJsonArray{0}) << other.toStdString();
    EXPECT_FALSE(QFile::exists(planted));
    // Two such processes are not the one the page asks about.
    ASSERT_TRUE(children.startOne());
    EXPECT_EQ(values(replyOf(dispatcher, context, "getProcessIdByName", {name})), QJsonArray{0});

    // Capture starts just before the call without arguments, which must both log the error and
    // still answer with an empty array.
    testsupport::LogCapture log;
    EXPECT_EQ(replyOf(dispatcher, context, "getProcessIdByName", {}), L"[\n]\n");
    EXPECT_TRUE(log.text().contains(
        QStringLiteral("ClientWindow::on_browser_receivedSyncMsg: error: getProcessIdByName need 1 arguments")));
}

// One child and two children both answer "true", unlike getProcessIdByName, where a second process
// turns the answer back to 0. With none running the answer is the text "error".
TEST_F(SecurityChecksTest, AntivirusRunsWhenItsProcessDoes)
{
    NamedChildren antivirus(antivirusName());
    EXPECT_EQ(values(replyOf(dispatcher, context, "checkAntivirusSoftware", {})), QJsonArray{QStringLiteral("error")});
    ASSERT_TRUE(antivirus.startOne());
    EXPECT_EQ(values(replyOf(dispatcher, context, "checkAntivirusSoftware", {})), QJsonArray{QStringLiteral("true")});
    ASSERT_TRUE(antivirus.startOne());
    EXPECT_EQ(values(replyOf(dispatcher, context, "checkAntivirusSoftware", {})), QJsonArray{QStringLiteral("true")});
}
