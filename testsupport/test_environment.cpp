#include "testsupport/test_environment.h"

#include <QByteArray>
#include <QDir>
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
    // Keep test runs independent of any settings file next to the test binary.
    if (!std::getenv("HALVOR_SETTINGS"))
        setEnv("HALVOR_SETTINGS", QFile::encodeName(appDir() + QStringLiteral("/halvor.ini")));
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
