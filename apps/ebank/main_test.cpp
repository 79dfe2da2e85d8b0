// The real client executable, started as a new user would start it.
#include "testsupport/test_environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace {

const QString kServerName = QStringLiteral("9e2d4c7a1f0b836e5d2a9c4b7e1f0d38_hvDorvanClient");
const QString kQuitLine = QStringLiteral("ui_init: another browser is running. This process will be quit.");

// A user's home with its private runtime folder.
struct UserHome {
    QTemporaryDir dir{QDir::tempPath() + "/halvor-user-XXXXXX"};
    QString home() const { return dir.path(); }
    QString runtime() const { return dir.path() + "/run"; }
    QString socket(int n = 0) const
    {
        return runtime() + "/" + kServerName + (n ? QString::number(n) : QString());
    }
    UserHome()
    {
        QDir().mkpath(runtime());
        ::chmod(QFile::encodeName(runtime()).constData(), 0700);
    }
};

class Client {
public:
    Client(const UserHome &user, const QStringList &args = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", user.home());
        env.insert("XDG_RUNTIME_DIR", user.runtime());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_QUICK_BACKEND", "software");
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        env.insert("QTWEBENGINE_CHROMIUM_FLAGS",
                   "--host-resolver-rules=\"MAP * ~NOTFOUND, EXCLUDE 127.0.0.1\" --disable-gpu");
        env.remove("XDG_CACHE_HOME");
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(testsupport::appDir() + "/DorvanBank2", args);
    }
    ~Client()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // Waits until stdout holds line; false on timeout or when the process ended first.
    bool waitForLine(const QString &line, int timeoutMs = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!lines().contains(line)) {
            if (timer.elapsed() > timeoutMs)
                return false;
            if (m_process.state() == QProcess::NotRunning) {
                readAll();
                return lines().contains(line);
            }
            m_process.waitForReadyRead(200);
            readAll();
        }
        return true;
    }
    QStringList lines()
    {
        readAll();
        return QString::fromUtf8(m_stdout).split('\n', Qt::SkipEmptyParts);
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    void signal(int sig) { ::kill(static_cast<pid_t>(m_process.processId()), sig); }
    // Exit code after a normal end, -1 when it crashed or did not end in time.
    int waitForExit(int timeoutMs = 30000)
    {
        if (!m_process.waitForFinished(timeoutMs) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        readAll();
        return m_process.exitCode();
    }
    QProcess &process() { return m_process; }

private:
    void readAll() { m_stdout += m_process.readAllStandardOutput(); }

    QProcess m_process;
    QByteArray m_stdout;
};

bool waitForFile(const QString &path, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(path)) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

bool serving(const QString &path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    return socket.waitForConnected(1000);
}

}  // namespace

TEST(DorvanBank2Test, FirstStartServesTheUsersNameAndEndsOnSigterm)
{
    UserHome user;
    Client client(user);
    ASSERT_TRUE(client.waitForLine(kServerName)) << client.lines().join('\n').toStdString();
    ASSERT_TRUE(waitForFile(user.socket()));
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(user.socket()).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_TRUE(serving(user.socket()));

    // No window yet, and still it keeps running until asked to end.
    QThread::msleep(1000);
    EXPECT_TRUE(client.running());
    client.signal(SIGTERM);
    EXPECT_EQ(client.waitForExit(), 0);
    EXPECT_FALSE(QFileInfo::exists(user.socket()));
}

TEST(DorvanBank2Test, SigintEndsItToo)
{
    UserHome user;
    Client client(user);
    ASSERT_TRUE(client.waitForLine(kServerName));
    ASSERT_TRUE(waitForFile(user.socket()));
    client.signal(SIGINT);
    EXPECT_EQ(client.waitForExit(), 0);
}

TEST(DorvanBank2Test, SecondStartQuitsWhileTheFirstKeepsRunning)
{
    UserHome user;
    Client first(user);
    ASSERT_TRUE(first.waitForLine(kServerName));
    ASSERT_TRUE(waitForFile(user.socket()));

    Client second(user);
    EXPECT_EQ(second.waitForExit(), 0);
    EXPECT_EQ(second.lines(), (QStringList{kServerName, kQuitLine}));
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(serving(user.socket()));

    first.signal(SIGTERM);
    EXPECT_EQ(first.waitForExit(), 0);
}

TEST(DorvanBank2Test, SocketLeftByAKilledClientDoesNotBlockTheNextStart)
{
    UserHome user;
    {
        Client killed(user);
        ASSERT_TRUE(killed.waitForLine(kServerName));
        ASSERT_TRUE(waitForFile(user.socket()));
        killed.signal(SIGKILL);
        killed.process().waitForFinished(10000);
    }
    ASSERT_TRUE(QFileInfo::exists(user.socket()));
    EXPECT_FALSE(serving(user.socket()));

    Client next(user);
    ASSERT_TRUE(next.waitForLine(kServerName));
    QElapsedTimer timer;
    timer.start();
    while (!serving(user.socket()) && timer.elapsed() < 30000)
        QThread::msleep(100);
    EXPECT_TRUE(serving(user.socket()));
    EXPECT_TRUE(next.running());
    EXPECT_FALSE(next.lines().contains(kQuitLine));

    Client third(user);
    EXPECT_EQ(third.waitForExit(), 0);
    EXPECT_TRUE(third.lines().contains(kQuitLine));

    next.signal(SIGTERM);
    EXPECT_EQ(next.waitForExit(), 0);
}

TEST(DorvanBank2Test, RendererRoleReturnsWithoutWindowOrSocket)
{
    UserHome user;
    Client renderer(user, {"--type=renderer"});
    EXPECT_GE(renderer.waitForExit(60000), 0);
    EXPECT_FALSE(renderer.lines().contains(kServerName));
    EXPECT_TRUE(QDir(user.runtime()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty());
}
