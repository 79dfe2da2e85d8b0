/*
 * Checks the naming and folder rules, then runs probe and listen against real Unix sockets in
 * temporary folders. One process plays both clients: the kernel completes a connection as soon as
 * it is queued, so a blocking probe finds a server whose event loop is not running. Killed clients
 * are imitated by socket files that nobody listens on.
 */
#include "apps/ebank/ebank_ui/app/single_instance.h"
#include "testsupport/log_capture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A socket file whose listener is gone, as a killed client leaves it.
void makeStaleSocket(const QString &path)
{
    // Plain system calls are used because QLocalServer removes its socket file when it closes,
    // while closing a bare descriptor leaves the file behind. A later connect to it is refused,
    // which is the case probe and listen tell apart from a missing name.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    // Strictly less, so that the zeroed array keeps a terminating null after the path.
    ASSERT_LT(static_cast<size_t>(encoded.size()), sizeof address.sun_path);
    memcpy(address.sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 1), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));
}

}  // namespace

TEST(SingleInstanceTest, NamesKeepTheFixedBaseAndNumbering)
{
    EXPECT_EQ(SingleInstance::serverName(0), "9e2d4c7a1f0b836e5d2a9c4b7e1f0d38_hvDorvanClient");
    EXPECT_EQ(SingleInstance::serverName(1), "9e2d4c7a1f0b836e5d2a9c4b7e1f0d38_hvDorvanClient1");
    EXPECT_EQ(SingleInstance::serverName(10), "9e2d4c7a1f0b836e5d2a9c4b7e1f0d38_hvDorvanClient10");
    EXPECT_EQ(SingleInstance::socketPath("/run/user/1000", 2),
              "/run/user/1000/9e2d4c7a1f0b836e5d2a9c4b7e1f0d38_hvDorvanClient2");
}

TEST(SingleInstanceTest, SocketFolderIsPerUser)
{
    QTemporaryDir dir;
    const QString runtime = dir.path() + "/run";
    const QString cache = dir.path() + "/home/.cache/halvor/DorvanClient";
    QDir().mkpath(runtime);
    EXPECT_EQ(SingleInstance::socketFolder(runtime, cache), runtime);
    // A usable runtime folder wins before the cache folder is looked at, so nothing is created
    // there.
    EXPECT_FALSE(QFileInfo::exists(cache));
    // No runtime folder (unset, or not a folder): the cache folder, made for the user only.
    EXPECT_EQ(SingleInstance::socketFolder("", cache), cache);
    // The cache folder exists by now, so this call returns it without making it again.
    EXPECT_EQ(SingleInstance::socketFolder(dir.path() + "/missing", cache), cache);
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(cache).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(SingleInstanceTest, FirstClientListensOnTheBaseNameForItsUserOnly)
{
    QTemporaryDir dir;
    QLocalServer *server = nullptr;
    {
        // A normal first start says nothing.
        testsupport::LogCapture log;
        // No socket file exists yet, so probe stops at name 0 through the branch that logs
        // nothing.
        EXPECT_EQ(SingleInstance::probe(dir.path()), SingleInstance::ProbeResult::NoneRunning);
        server = SingleInstance::listen(dir.path(), nullptr);
        EXPECT_TRUE(log.lines().isEmpty()) << log.text().toStdString();
    }
    ASSERT_NE(server, nullptr);
    const QString path = SingleInstance::socketPath(dir.path(), 0);
    EXPECT_EQ(server->fullServerName(), path);
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The mask leaves out the owner's bits: group and others must have no access at all.
    EXPECT_EQ(st.st_mode & 077, 0u);

    EXPECT_EQ(SingleInstance::probe(dir.path()), SingleInstance::ProbeResult::AnotherRunning);
    delete server;
    // Closing the server removes its file, so the next probe meets a missing name, not a refused
    // one.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(SingleInstance::probe(dir.path()), SingleInstance::ProbeResult::NoneRunning);
}

TEST(SingleInstanceTest, ManyLaterStartsAllFindTheRunningClient)
{
    QTemporaryDir dir;
    std::unique_ptr<QLocalServer> server(SingleInstance::listen(dir.path(), nullptr));
    ASSERT_TRUE(server);
    for (int start = 0; start < 150; ++start) {
        ASSERT_EQ(SingleInstance::probe(dir.path()), SingleInstance::ProbeResult::AnotherRunning) << start;
        // Each probe leaves a connection waiting on the server. Running the events lets listen's
        // handler take and close it; otherwise the queue would fill up and a later probe could
        // fail to connect.
        QCoreApplication::processEvents();
    }
}

TEST(SingleInstanceTest, DeadNamesAreSkippedByProbeAndTakenOverByListen)
{
    QTemporaryDir dir;
    makeStaleSocket(SingleInstance::socketPath(dir.path(), 0));
    makeStaleSocket(SingleInstance::socketPath(dir.path(), 1));
    // Names 0 and 1 refuse the connection and are passed over; name 2 has no socket, which ends
    // the search.
    EXPECT_EQ(SingleInstance::probe(dir.path()), SingleInstance::ProbeResult::NoneRunning);
    QLocalServer *server = SingleInstance::listen(dir.path(), nullptr);
    ASSERT_NE(server, nullptr);
    // The refused connection shows name 0 to be dead, so listen replaces its file instead of
    // moving on to a free number.
    EXPECT_EQ(server->fullServerName(), SingleInstance::socketPath(dir.path(), 0));
    EXPECT_EQ(SingleInstance::probe(dir.path()), SingleInstance::ProbeResult::AnotherRunning);
    delete server;
}

TEST(SingleInstanceTest, ServedNamesAreNeverTakenAndListenIsBounded)
{
    QTemporaryDir dir;
    // Another client serves the base name (it started between our probe and our listen).
    QLocalServer other;
    ASSERT_TRUE(other.listen(SingleInstance::socketPath(dir.path(), 0)));
    makeStaleSocket(SingleInstance::socketPath(dir.path(), 1));
    QLocalServer *server = SingleInstance::listen(dir.path(), nullptr);
    ASSERT_NE(server, nullptr);
    // Name 0 answers and counts as a failure; the first retry, k = 0, tries name 1, finds it dead
    // and takes it over.
    EXPECT_EQ(server->fullServerName(), SingleInstance::socketPath(dir.path(), 1));
    QLocalSocket toOther;
    toOther.connectToServer(SingleInstance::socketPath(dir.path(), 0));
    // Name 0 still accepts connections, so the failed attempt left its socket in place.
    EXPECT_TRUE(toOther.waitForConnected(1000));
    // Frees name 1 again, which the loop below needs to listen on.
    delete server;

    // Holds the servers open until the end of the test. With the other client on name 0 and these
    // on 1 to 10, all 11 names are served.
    std::vector<std::unique_ptr<QLocalServer>> taken;
    for (int n = 1; n <= SingleInstance::kMaxNumber; ++n) {
        taken.emplace_back(new QLocalServer);
        ASSERT_TRUE(taken.back()->listen(SingleInstance::socketPath(dir.path(), n)));
    }
    // Every attempt finds a live server, so listen deletes its own server object and leaves
    // nothing to free here.
    EXPECT_EQ(SingleInstance::listen(dir.path(), nullptr), nullptr);
}
