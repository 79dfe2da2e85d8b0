#include "testsupport/test_environment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QHostAddress>
#include <QSaveFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include <cstdlib>
#include <sys/stat.h>

namespace testsupport {
namespace {

QTemporaryDir &processHome()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/halvor-test-home-XXXXXX"));
    return dir;
}

void setEnv(const char *name, const QByteArray &value)
{
    ::setenv(name, value.constData(), 1);
}

quint16 &trustedPort()
{
    static quint16 port = 0;
    return port;
}

// A port of 127.0.0.1 that nothing listens on at the moment.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

}  // namespace

void prepareEnvironment()
{
    const QString home = homeDir();
    const QString runtime = home + QStringLiteral("/.run");
    QDir().mkpath(runtime);
    ::chmod(QFile::encodeName(runtime).constData(), 0700);

    setEnv("HOME", QFile::encodeName(home));
    setEnv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    // Settings and data kept by QSettings/QStandardPaths follow the fresh home too, never a
    // caller's own XDG folders.
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CACHE_HOME");
    setEnv("QT_QPA_PLATFORM", "offscreen");
    // The shipped settings with every address on loopback: code under test that reaches for
    // the content network or the update service must not look a name up.
    if (!std::getenv("HALVOR_SETTINGS")) {
        QSaveFile file(loopbackSettingsFile());
        if (file.open(QIODevice::WriteOnly)) {
            file.write(loopbackSettingsText());
            file.commit();
        }
        setEnv("HALVOR_SETTINGS", QFile::encodeName(loopbackSettingsFile()));
    }
}

QByteArray loopbackSettingsText(quint16 port)
{
    QFile shipped(appDir() + QStringLiteral("/halvor.ini"));
    if (!shipped.open(QIODevice::ReadOnly))
        return QByteArray();
    // An origin inside a value: scheme, host and port, up to the path or the value's end.
    static const QRegularExpression origin(QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://[^/\"\\s,;]+"));
    QString text = QString::fromUtf8(shipped.readAll());
    text.replace(origin, QStringLiteral("http://127.0.0.1:%1").arg(port));
    return text.toUtf8();
}

bool trustLoopbackPages()
{
    const quint16 port = freeLoopbackPort();
    if (port == 0)
        return false;
    const QByteArray origin = "\ntrustedHosts=http://127.0.0.1:" + QByteArray::number(port);
    QByteArray text = loopbackSettingsText();
    text.replace("\ntrustedHosts=", origin);
    if (!text.contains(origin))
        return false;
    QSaveFile file(loopbackSettingsFile());
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return false;
    setEnv("HALVOR_SETTINGS", QFile::encodeName(loopbackSettingsFile()));
    trustedPort() = port;
    return true;
}

quint16 trustedLoopbackPort()
{
    return trustedPort();
}

QString loopbackSettingsFile()
{
    return homeDir() + QStringLiteral("/halvor-test.ini");
}

void prepareEngineEnvironment()
{
    prepareEnvironment();
    setEnv("QT_QUICK_BACKEND", "software");
    setEnv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.isEmpty())
        flags += ' ';
    flags += "--host-resolver-rules=\"MAP * ~NOTFOUND, EXCLUDE 127.0.0.1\" --disable-gpu"
             " --no-first-run --disable-background-networking --disable-component-update";
    setEnv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

QString homeDir()
{
    return processHome().path();
}

QString appDir()
{
    return QString::fromLocal8Bit(qgetenv("HALVOR_APP_DIR"));
}

QString sourceDir()
{
    return QString::fromLocal8Bit(qgetenv("HALVOR_SOURCE_DIR"));
}

}  // namespace testsupport
