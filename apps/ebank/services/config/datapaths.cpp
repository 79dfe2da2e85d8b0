/*
 * Builds the client's file paths as plain text, each by adding a name to the folder one level up,
 * down to homeFolder(). Nothing is stored between calls, so a change of HOME shows in the next
 * path asked for. No folder is created or checked; a caller that writes must see to that first.
 */
#include "apps/ebank/services/config/datapaths.h"

#include "platform/system_info/home_folder.h"

QString DataPaths::homeFolder()
{
    return system_info::homeFolder();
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

// Differs from appConfigFile() in both folder and capital letter; the two are separate files.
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

// An invalid date formats as empty text, which would give "client-.log".
QString DataPaths::logFile(const QDate &startDate)
{
    return dataFolder() + QStringLiteral("/client-") + startDate.toString(QStringLiteral("yyyy-MM-dd"))
           + QStringLiteral(".log");
}

QString DataPaths::clientCertFlagFile()
{
    return dataFolder() + QStringLiteral("/useClientCerSSL.json");
}

// Ends with "/", unlike the other folders, so a file name can be added directly.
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
    // The host goes into the name unchanged, so one bad character refuses it whole.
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
