// The real client executable, started as a new user would start it.
#include "testsupport/client_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using testsupport::ClientProcess;

namespace {

// Compared with the client's output as a whole line, so the text here has to match what the client
// prints, character for character.
const QString kQuitLine = QStringLiteral("ui_init: another browser is running. This process will be quit.");

// Makes a real connection instead of looking for the file, because a socket file can outlive the
// process that listened on it.
bool serving(const QString &path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    return socket.waitForConnected(1000);
}

// Waits until a client serves the socket at path.
bool waitUntilServed(const QString &path, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!serving(path)) {
        // The clock is read only after a failed attempt, so the path is tried at least once, and
        // the wait can overrun timeoutMs by about one attempt.
        if (timer.elapsed() > timeoutMs)
            return false;
        ClientProcess::spin(100);
    }
    return true;
}

}  // namespace

TEST(DorvanBank2Test, FirstStartServesTheUsersNameAndEndsOnSigterm)
{
    ClientProcess::User user;
    ClientProcess client(user);
    ASSERT_TRUE(client.waitForLine(ClientProcess::serverNameLine())) << client.lines().join('\n').toStdString();
    // Signals sent before the client is up would meet the default handlers.
    ASSERT_TRUE(client.waitUntilUp()) << client.lines().join('\n').toStdString();
    ASSERT_TRUE(waitUntilServed(user.socketPath()));
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(user.socketPath()).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The mask 077 keeps the group and other bits: mode 0600 gives 0 and passes, while 0660 gives
    // 060 and fails.
    EXPECT_EQ(st.st_mode & 077, 0u);

    // It keeps running until asked to end.
    ClientProcess::spin(1000);
    EXPECT_TRUE(client.running());
    client.signal(SIGTERM);
    EXPECT_EQ(client.waitForExit(), 0);
    // An orderly end takes the socket file away; the SIGKILL test below relies on the opposite.
    EXPECT_FALSE(QFileInfo::exists(user.socketPath()));
}

TEST(DorvanBank2Test, SigintEndsItToo)
{
    ClientProcess::User user;
    ClientProcess client(user);
    ASSERT_TRUE(client.waitUntilUp()) << client.lines().join('\n').toStdString();
    client.signal(SIGINT);
    EXPECT_EQ(client.waitForExit(), 0);
}

TEST(DorvanBank2Test, SecondStartQuitsWhileTheFirstKeepsRunning)
{
    ClientProcess::User user;
    ClientProcess first(user);
    ASSERT_TRUE(first.waitUntilUp()) << first.lines().join('\n').toStdString();
    // The first client must already hold the name, or the second could find nobody serving and
    // stay up itself.
    ASSERT_TRUE(waitUntilServed(user.socketPath()));

    ClientProcess second(user);
    EXPECT_EQ(second.waitForExit(), 0);
    // The whole output is compared, so one extra line or another order fails.
    EXPECT_EQ(second.lines(), (QStringList{ClientProcess::serverNameLine(), kQuitLine}));
    EXPECT_TRUE(first.running());
    // The second client's exit must leave the first one's socket in place and answering.
    EXPECT_TRUE(serving(user.socketPath()));

    first.signal(SIGTERM);
    EXPECT_EQ(first.waitForExit(), 0);
}

TEST(DorvanBank2Test, SocketLeftByAKilledClientDoesNotBlockTheNextStart)
{
    ClientProcess::User user;
    {
        ClientProcess killed(user);
        ASSERT_TRUE(killed.waitUntilUp()) << killed.lines().join('\n').toStdString();
        ASSERT_TRUE(waitUntilServed(user.socketPath()));
        killed.signal(SIGKILL);
        // waitForExit gives -1 for a client ended by the signal, which keeps it apart from the 0
        // of an orderly end.
        EXPECT_EQ(killed.waitForExit(), -1);
    }
    // SIGKILL can't be caught, so the client had no chance to remove its socket. The rest of the
    // test needs this leftover file with nobody behind it.
    ASSERT_TRUE(QFileInfo::exists(user.socketPath()));
    EXPECT_FALSE(serving(user.socketPath()));

    ClientProcess next(user);
    ASSERT_TRUE(next.waitUntilUp()) << next.lines().join('\n').toStdString();
    EXPECT_TRUE(waitUntilServed(user.socketPath()));
    EXPECT_TRUE(next.running());
    EXPECT_FALSE(next.lines().contains(kQuitLine));

    // A further start that quits shows that the next client took over the name fully and did not
    // merely run beside the old file.
    ClientProcess third(user);
    EXPECT_EQ(third.waitForExit(), 0);
    EXPECT_TRUE(third.lines().contains(kQuitLine));

    next.signal(SIGTERM);
    EXPECT_EQ(next.waitForExit(), 0);
}

TEST(DorvanBank2Test, RendererRoleReturnsWithoutWindowOrSocket)
{
    ClientProcess::User user;
    ClientProcess::Options options;
    options.arguments = QStringList{QStringLiteral("--type=renderer")};
    ClientProcess renderer(user, options);
    // Any exit status will do, since only the -1 of a killed or hanging process is ruled out.
    EXPECT_GE(renderer.waitForExit(90000), 0);
    EXPECT_FALSE(renderer.lines().contains(ClientProcess::serverNameLine()));
    // QDir::System makes the listing include sockets; without it a socket left here would go
    // unnoticed.
    EXPECT_TRUE(QDir(user.runtime()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty());
}
