#include "testsupport/client_process.h"

#include "testsupport/test_environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QSaveFile>
#include <QSettings>
#include <QTcpServer>
#include <QTimer>

#include <csignal>
#include <sys/stat.h>

namespace testsupport {
namespace {

const char kServerName[] = "9e2d4c7a1f0b836e5d2a9c4b7e1f0d38_hvDorvanClient";

bool writeWhole(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

}  // namespace

ClientProcess::User::User() : m_dir(QDir::tempPath() + QStringLiteral("/halvor-user-XXXXXX"))
{
    QDir().mkpath(runtime());
    ::chmod(QFile::encodeName(runtime()).constData(), 0700);
    // A user always has a settings file that keeps the client on loopback, even when the
    // test has no server: the addresses then lead to port 1, where nothing listens.
    writeSettings(1);
}

QString ClientProcess::User::runtime() const
{
    return home() + QStringLiteral("/run");
}

QString ClientProcess::User::socketPath(int n) const
{
    return runtime() + QLatin1Char('/') + QLatin1String(kServerName) + (n ? QString::number(n) : QString());
}

QString ClientProcess::User::settingsPath() const
{
    return home() + QStringLiteral("/halvor-test.ini");
}

bool ClientProcess::User::writeSettings(quint16 loopbackPort)
{
    const QByteArray text = loopbackSettingsText(loopbackPort);
    return !text.isEmpty() && writeWhole(settingsPath(), text);
}

bool ClientProcess::User::writeDocumentsConfig(const QByteArray &json)
{
    return writeWhole(home() + QStringLiteral("/Documents/Halvor/Kestrum/config_app"), json);
}

QString ClientProcess::contentNetworkHost()
{
    return QSettings(appDir() + QStringLiteral("/halvor.ini"), QSettings::IniFormat)
        .value(QStringLiteral("contentNetworkHost"))
        .toString();
}

QString ClientProcess::serverNameLine()
{
    return QLatin1String(kServerName);
}

QString ClientProcess::upLinePrefix()
{
    return QStringLiteral("zipPath:: ");
}

ClientProcess::ClientProcess(const User &user, const Options &options)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), user.home());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), user.runtime());
    env.insert(QStringLiteral("HALVOR_SETTINGS"), user.settingsPath());
    if (options.x11Display.isEmpty()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), options.x11Display);
    }
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    // Everything the user keeps follows the fresh home, never the caller's own folders.
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "QTWEBENGINE_REMOTE_DEBUGGING"})
        env.remove(QLatin1String(name));

    QString rules;
    if (options.contentHostPort) {
        for (const QString &host : QStringList{contentNetworkHost()} + options.otherSiteHosts)
            rules += QStringLiteral("MAP %1 127.0.0.1:%2, ").arg(host).arg(options.contentHostPort);
    }
    rules += QStringLiteral("MAP * ~NOTFOUND, EXCLUDE 127.0.0.1");
    QString flags = QStringLiteral("--host-resolver-rules=\"%1\" --disable-gpu --no-first-run"
                                   " --disable-background-networking --disable-component-update")
                        .arg(rules);
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), flags);

    if (options.remoteDebugging) {
        // The engine takes no port 0 here: lend it one the system just handed out.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_devToolsPort = probe.serverPort();
        probe.close();
        env.insert(QStringLiteral("QTWEBENGINE_REMOTE_DEBUGGING"), QStringLiteral("127.0.0.1:%1").arg(m_devToolsPort));
    }
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    const QString client = appDir() + QStringLiteral("/DorvanBank2");
    if (options.fileSizeLimit > 0) {
        // An ignored signal stays ignored across exec, and prlimit passes the limit on.
        m_process.start(QStringLiteral("/bin/bash"),
                        QStringList{QStringLiteral("-c"),
                                    QStringLiteral("trap '' XFSZ; exec prlimit --fsize=\"$1\" -- \"${@:2}\""),
                                    QStringLiteral("halvor-file-size-limit"), QString::number(options.fileSizeLimit),
                                    client}
                            + options.arguments);
        return;
    }
    m_process.start(client, options.arguments);
}

ClientProcess::~ClientProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

void ClientProcess::spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitWhileRunning(const std::function<bool()> &done, const ClientProcess &client, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && client.running() && timer.elapsed() < timeoutMs)
        ClientProcess::spin(100);
    return done();
}

void ClientProcess::readAll()
{
    m_stdout += m_process.readAllStandardOutput();
    m_stderr += m_process.readAllStandardError();
}

QStringList ClientProcess::lines()
{
    readAll();
    return QString::fromUtf8(m_stdout).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString ClientProcess::errorText()
{
    readAll();
    return QString::fromUtf8(m_stderr);
}

bool ClientProcess::waitForLine(const std::function<bool(const QString &)> &match, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const bool ended = m_process.state() == QProcess::NotRunning;
        for (const QString &line : lines()) {
            if (match(line))
                return true;
        }
        if (ended || timer.elapsed() > timeoutMs)
            return false;
        spin(50);
    }
}

bool ClientProcess::waitForLine(const QString &line, int timeoutMs)
{
    return waitForLine([&line](const QString &l) { return l == line; }, timeoutMs);
}

bool ClientProcess::waitUntilUp(int timeoutMs)
{
    const QString prefix = upLinePrefix();
    return waitForLine([&prefix](const QString &l) { return l.startsWith(prefix); }, timeoutMs);
}

void ClientProcess::signal(int sig)
{
    if (m_process.processId() > 0)
        ::kill(static_cast<pid_t>(m_process.processId()), sig);
}

int ClientProcess::waitForExit(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (m_process.state() != QProcess::NotRunning && timer.elapsed() <= timeoutMs)
        spin(50);
    readAll();
    if (m_process.state() != QProcess::NotRunning || m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process.exitCode();
}

quint16 ClientProcess::devToolsPort(int timeoutMs)
{
    if (!m_devToolsPort)
        return 0;
    // The engine reports on standard error once its debugging server listens.
    const QString started = QStringLiteral("http://127.0.0.1:%1").arg(m_devToolsPort);
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const QString text = errorText();
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String("Remote debugging server started successfully")) && line.contains(started))
                return m_devToolsPort;
        }
        if (m_process.state() == QProcess::NotRunning || timer.elapsed() > timeoutMs)
            return 0;
        spin(50);
    }
}

}  // namespace testsupport
