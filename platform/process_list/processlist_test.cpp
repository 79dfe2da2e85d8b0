#include "platform/process_list/processlist.h"
#include "testsupport/test_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

void addProcess(const QString &root, const QString &pid, const QByteArray &comm, const QByteArray &cmdline)
{
    testsupport::writeFile(root + QLatin1Char('/') + pid + QStringLiteral("/comm"), comm);
    testsupport::writeFile(root + QLatin1Char('/') + pid + QStringLiteral("/cmdline"), cmdline);
}

}  // namespace

TEST(ProcessList, NamesCompareExactlyByKernelNameOrProgramFileName)
{
    QTemporaryDir proc;
    ASSERT_TRUE(proc.isValid());
    const QString root = proc.path();
    addProcess(root, QStringLiteral("101"), "SafeInput\n", QByteArray("/opt/safe/SafeInput\0-d\0", 23));
    addProcess(root, QStringLiteral("102"), "python3\n", QByteArray("/usr/sbin/firewalld\0--nofork\0", 29));
    addProcess(root, QStringLiteral("103"), "abc\n", QByteArray("abc\0", 4));
    addProcess(root, QStringLiteral("104"), "kworker/0:1\n", QByteArray());
    addProcess(root, QStringLiteral("self"), "SafeInput\n", QByteArray());      // not a process number
    addProcess(root, QStringLiteral("12a"), "SafeInput\n", QByteArray());       // nor this

    struct Case {
        const char *name;
        int count;
    };
    const Case cases[] = {
        {"SafeInput", 1},          // kernel name and program file name: counted once
        {"firewalld", 1},          // a script: its program file name
        {"python3", 1},
        {"abc", 1},
        {"kworker/0:1", 1},        // a kernel thread has only its kernel name
        {"a.c", 0},                // never a pattern
        {"Safe", 0},               // never part of a name
        {"safeinput", 0},          // case-sensitive
        {"/opt/safe/SafeInput", 0},
        {"-d", 0},
        {"", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(processlist::countProcessesNamed(QString::fromUtf8(c.name), root), c.count) << c.name;
}

TEST(ProcessList, CommandLinesContainTheTextAnywhere)
{
    QTemporaryDir proc;
    ASSERT_TRUE(proc.isValid());
    const QString root = proc.path();
    addProcess(root, QStringLiteral("201"), "sh\n", QByteArray("sh\0-c\0sleep 30; :\0SafeInputX\0", 29));
    addProcess(root, QStringLiteral("202"), "SafeInput\n", QByteArray("/opt/safe/SafeInput\0-d\0", 23));
    addProcess(root, QStringLiteral("203"), "kworker/0:1\n", QByteArray());
    addProcess(root, QStringLiteral("self"), "SafeInput\n", QByteArray("SafeInput\0", 10));  // not a process number

    struct Case {
        const char *text;
        int count;
    };
    const Case cases[] = {
        {"SafeInput", 2},             // a shell's argument and a program's path
        {"SafeInputX", 1},
        {"/opt/safe/SafeInput -d", 1}, // arguments joined by blanks
        {"sleep 30; :", 1},           // compared as text, never a pattern or a command
        {"Safe.nput", 0},
        {"safeinput", 0},             // case-sensitive
        {"kworker", 0},               // a kernel thread has no command line
        {"", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(processlist::countProcessesWhoseCommandLineContains(QString::fromUtf8(c.text), root), c.count) << c.text;
}

TEST(ProcessList, CountsRunningChildrenByTheirUniqueName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pid = QString::number(QCoreApplication::applicationPid());
    // Short enough for the kernel name, and one longer than its 15 bytes.
    const QString shortName = QStringLiteral("hvpl") + pid;
    const QString longName = QStringLiteral("halvor_process_list_") + pid;
    for (const QString &name : {shortName, longName})
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), dir.filePath(name)));

    std::vector<std::unique_ptr<QProcess>> children;
    auto start = [&](const QString &name) {
        children.emplace_back(new QProcess);
        children.back()->start(dir.filePath(name), {QStringLiteral("30")});
        return children.back()->waitForStarted(5000);
    };
    EXPECT_EQ(processlist::countProcessesNamed(shortName), 0);
    ASSERT_TRUE(start(shortName));
    EXPECT_EQ(processlist::countProcessesNamed(shortName), 1);
    ASSERT_TRUE(start(shortName));
    EXPECT_EQ(processlist::countProcessesNamed(shortName), 2);
    ASSERT_TRUE(start(longName));
    EXPECT_EQ(processlist::countProcessesNamed(longName), 1);

    for (auto &child : children) {
        child->kill();
        child->waitForFinished(5000);
    }
    EXPECT_EQ(processlist::countProcessesNamed(shortName), 0);
}
