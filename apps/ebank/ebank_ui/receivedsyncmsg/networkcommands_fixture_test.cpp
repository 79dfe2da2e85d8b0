/*
 * Puts stub tools and a loopback server in place of the real network for the whole test binary.
 * The global environment does this before the first test: it writes the stubs, puts their folder
 * first on PATH, starts the server and loads settings that point to it. Tests then script ping
 * through StubTools, send commands through Dispatcher and read back what the stubs logged. The
 * stub folder, its log and the server are shared by all tests, so runs and replies stay until
 * cleared or overwritten.
 */
#include "apps/ebank/ebank_ui/receivedsyncmsg/networkcommands_fixture_test.h"

#include "apps/ebank/services/config/config.h"
#include "testsupport/test_environment.h"
#include "testsupport/test_files.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace nettest {
namespace {

// Records its name and arguments; ping prints the reply scripted for its last argument and
// then sleeps as scripted, or complains on standard error, as ping does of an unknown name; ip
// and netstat print one fixed line.
const QByteArray kStubScript =
    "#!/bin/sh\n"
    "dir=$(dirname \"$0\")\n"
    "name=$(basename \"$0\")\n"
    "{ printf '%s' \"$name\"; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; printf '\\n'; } >> \"$dir/runs.log\"\n"
    "case \"$name\" in\n"
    "  ping) for a in \"$@\"; do target=$a; done\n"
    "        cat \"$dir/replies/$target.out\" 2>/dev/null || echo \"ping: $target: Name or service not known\" >&2\n"
    "        if [ -f \"$dir/replies/$target.sleep\" ]; then sleep \"$(cat \"$dir/replies/$target.sleep\")\"; fi ;;\n"
    "  *) echo \"$name output\" ;;\n"
    "esac\n";

// Made on first use and kept until the process ends, so the environment and the StubTools methods
// all see the same folder.
QTemporaryDir &stubDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Set only between SetUp and TearDown; server() dereferences it unchecked, so it must not be
// called outside a running test.
testsupport::LoopbackHttpServer *g_server = nullptr;

class NetworkCommandsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(stubDir().isValid());
        for (const char *tool : {"ping", "ip", "netstat"}) {
            const QString path = stubDir().filePath(QString::fromLatin1(tool));
            testsupport::writeFile(path, kStubScript);
            // Without the execute permission the search along PATH would pass over the stub and
            // could run the real tool.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // The ping stub reads its scripted output and sleep time from this folder.
        ASSERT_TRUE(QDir().mkpath(stubDir().filePath(QStringLiteral("replies"))));
        ::setenv("PATH", QByteArray(QFile::encodeName(stubDir().path()) + ':' + qgetenv("PATH")).constData(), 1);

        // Before anything reads the settings: every address on this server.
        g_server = new testsupport::LoopbackHttpServer;
        ASSERT_TRUE(g_server->isListening());
        const QString settings = testsupport::homeDir() + QStringLiteral("/network-commands.ini");
        testsupport::writeFile(settings, testsupport::loopbackSettingsText(g_server->port()));
        ::setenv("HALVOR_SETTINGS", QFile::encodeName(settings).constData(), 1);
        // Comes after HALVOR_SETTINGS is set, so that the settings just written are the ones
        // loaded.
        Config::GetInstance()->init();
    }
    void TearDown() override
    {
        delete g_server;
        g_server = nullptr;
    }
};
::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new NetworkCommandsEnvironment);

}  // namespace

QVariantList values(const std::wstring &replyArray)
{
    // Text that is no JSON array gives an empty list, just as an empty array does.
    return QJsonDocument::fromJson(QString::fromStdWString(replyArray).toUtf8()).array().toVariantList();
}

// The context is declared before the dispatcher, so it is built first and outlives the dispatcher
// that was given its address.
Dispatcher::Dispatcher() : dispatcher(nullptr, &context)
{
    // Long enough for the stubs on a busy machine; the tests of the limits shorten them.
    receivedSyncMsg::WaitLimits limits;
    limits.pingMs = 10000;
    limits.scriptStartMs = 10000;
    limits.scriptEndMs = 20000;
    limits.publicAddressMs = 10000;
    limits.uploadMs = 10000;
    dispatcher.setWaitLimits(limits);
}

std::wstring Dispatcher::callNow(const std::string &name, const QList<QVariant> &args)
{
    std::wstring reply;
    dispatcher.OnProcessMessageReceived(name, args, true, reply);
    return reply;
}

QVariantList Dispatcher::call(const std::string &name, const QList<QVariant> &args, int waitMs)
{
    // Counted before the call, so a late reply that arrives while the call is still running is not
    // missed.
    const size_t before = context.lateReplies.size();
    const std::wstring now = callNow(name, args);
    if (!now.empty())
        return values(now);
    // Waiting this way keeps the event loop running, which process and network events need to be
    // delivered.
    if (!QTest::qWaitFor([&] { return context.lateReplies.size() > before; }, waitMs)) {
        ADD_FAILURE() << name << ": no reply within " << waitMs << " ms";
        return {};
    }
    EXPECT_EQ(context.lateReplies.size(), before + 1) << name << ": one reply per call";
    return values(context.lateReplies[before]);
}

QStringList StubTools::runs()
{
    // No log file means no stub has run since the last clearRuns, so the list is empty.
    QFile log(stubDir().filePath(QStringLiteral("runs.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void StubTools::clearRuns()
{
    QFile::remove(stubDir().filePath(QStringLiteral("runs.log")));
}

void StubTools::setPingReply(const QString &target, const QByteArray &output, int sleepSeconds)
{
    const QString base = stubDir().filePath(QStringLiteral("replies/") + target);
    testsupport::writeFile(base + QStringLiteral(".out"), output);
    // A target scripted without a sleep loses the one an earlier test may have given it.
    if (sleepSeconds > 0)
        testsupport::writeFile(base + QStringLiteral(".sleep"), QByteArray::number(sleepSeconds));
    else
        QFile::remove(base + QStringLiteral(".sleep"));
}

QString StubTools::folder()
{
    return stubDir().path();
}

QByteArray StubTools::pingOutput(const QStringList &times)
{
    QByteArray out = "PING host (10.0.0.1) 56(84) bytes of data.\n";
    int seq = 1;
    for (const QString &time : times)
        out += "64 bytes from 10.0.0.1: icmp_seq=" + QByteArray::number(seq++) + " ttl=64 time=" + time.toLatin1() +
               " ms\n";
    out += "\n--- host ping statistics ---\n";
    return out;
}

testsupport::LoopbackHttpServer &server()
{
    return *g_server;
}

// Remembers the present PATH, stub folder included, for the destructor to put back; nested objects
// must therefore end in reverse order.
NoToolsOnPath::NoToolsOnPath() : m_path(qgetenv("PATH"))
{
    ::setenv("PATH", QFile::encodeName(m_empty.path()).constData(), 1);
}

NoToolsOnPath::~NoToolsOnPath()
{
    ::setenv("PATH", m_path.constData(), 1);
}

}  // namespace nettest
