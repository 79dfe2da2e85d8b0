#pragma once

#include <QDate>
#include <QString>

// Where the client keeps its per-user files. Everything lies in the cache folder
// (home + "/.cache/halvor/DorvanClient"); none of these functions creates anything.
class DataPaths
{
public:
    // The user's home folder: $HOME when set and non-empty, else the password
    // database entry of the current user; never with a trailing "/".
    static QString homeFolder();

    static QString cacheFolder();           // home + "/.cache/halvor/DorvanClient"
    static QString dataFolder();            // cache + "/data"
    static QString settingsFile();          // cache + "/data/profile.ini"
    static QString browserConfigFile();     // cache + "/data/BrowserConfig.json"
    static QString homeZipFile();           // cache + "/data/home.zip"
    static QString baseCdnFile();           // cache + "/data/Config.json"
    static QString appConfigFile();         // cache + "/config.json"
    static QString timeLineFile();          // cache + "/data/TimeLine.txt"
    static QString downloadRecordFile();    // cache + "/data/downloaded.dat"
    static QString logFile(const QDate &startDate);  // cache + "/data/client-yyyy-MM-dd.log"
    static QString clientCertFlagFile();    // cache + "/data/useClientCerSSL.json"
    static QString updateFolder();          // cache + "/data/update/"
    static QString storeFolder();           // cache + "/config"
    // cache + "/config/local_" + host + ".json". The host comes from a page: the empty text
    // for "", "." and "..", and for a host holding "/", "\\" or a control character (NUL too),
    // so a store never names another file or folder.
    static QString hostStoreFile(const QString &host);
    static QString netInfoFile();           // cache + "/config/NetInfo.txt"
    static QString netInfoFinishedFile();   // cache + "/config/NetInfoFinished"
    static QString sdkDataFolder();         // cache + "/sse"
};
