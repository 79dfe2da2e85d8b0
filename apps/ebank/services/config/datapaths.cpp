#include "apps/ebank/services/config/datapaths.h"

#include <QFile>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString passwordDatabaseHome()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer(static_cast<size_t>(size));
    struct passwd entry {};
    struct passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found
        || !found->pw_dir)
        return QString();
    return QFile::decodeName(found->pw_dir);
}

}  // namespace

QString DataPaths::homeFolder()
{
    const char *home = std::getenv("HOME");
    if (home && *home)
        return withoutTrailingSlash(QFile::decodeName(home));
    return withoutTrailingSlash(passwordDatabaseHome());
}

QString DataPaths::cacheFolder()
{
    return homeFolder() + QStringLiteral("/.cache/halvor/DorvanClient");
}

QString DataPaths::dataFolder()
{
    return cacheFolder() + QStringLiteral("/data");
}

QString DataPaths::settingsFile()
{
    return dataFolder() + QStringLiteral("/profile.ini");
}

QString DataPaths::browserConfigFile()
{
    return dataFolder() + QStringLiteral("/BrowserConfig.json");
}

QString DataPaths::homeZipFile()
{
    return dataFolder() + QStringLiteral("/home.zip");
}

QString DataPaths::baseCdnFile()
{
    return dataFolder() + QStringLiteral("/Config.json");
}

QString DataPaths::appConfigFile()
{
    return cacheFolder() + QStringLiteral("/config.json");
}

QString DataPaths::timeLineFile()
{
    return dataFolder() + QStringLiteral("/TimeLine.txt");
}

QString DataPaths::downloadRecordFile()
{
    return dataFolder() + QStringLiteral("/downloaded.dat");
}

QString DataPaths::logFile(const QDate &startDate)
{
    return dataFolder() + QStringLiteral("/client-") + startDate.toString(QStringLiteral("yyyy-MM-dd"))
           + QStringLiteral(".log");
}

QString DataPaths::clientCertFlagFile()
{
    return dataFolder() + QStringLiteral("/useClientCerSSL.json");
}

QString DataPaths::updateFolder()
{
    return dataFolder() + QStringLiteral("/update/");
}

QString DataPaths::storeFolder()
{
    return cacheFolder() + QStringLiteral("/config");
}

QString DataPaths::hostStoreFile(const QString &host)
{
    if (host.isEmpty() || host == QLatin1String(".") || host == QLatin1String(".."))
        return QString();
    for (const QChar c : host) {
        // NUL is a control character too.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return QString();
    }
    return storeFolder() + QStringLiteral("/local_") + host + QStringLiteral(".json");
}

QString DataPaths::netInfoFile()
{
    return storeFolder() + QStringLiteral("/NetInfo.txt");
}

QString DataPaths::netInfoFinishedFile()
{
    return storeFolder() + QStringLiteral("/NetInfoFinished");
}

QString DataPaths::sdkDataFolder()
{
    return cacheFolder() + QStringLiteral("/sse");
}
