#pragma once

#include "apps/ebank/services/pubfunc/tagtimelineinfo.h"

#include <QByteArray>
#include <QDir>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>

class QObject;

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <string>

// The client's process-wide utility object: facts about the machine and its user, the
// identifiers reported to the bank, HTTP downloads, file and JSON operations, the
// browser-configuration readers and the start-up time line. Used on the UI thread only.
//
// The blocking network calls (GetHtml, downloadFileFromURL) wait in a nested event loop that
// keeps serving the thread's other events: callers must allow re-entry.
class pubFunc
{
public:
    // One key/value pair of a flat JSON object; a QVector of them keeps its order.
    struct AddJson
    {
        QString key;
        QString value;
    };

    // The process-wide object, created on first use; lives until the process ends.
    static pubFunc *GetInstance();

    // ---- Machine and user (pubfunc_device.cpp) ----
    QString getCPUID();              // CPUID leaf 1: EDX then EAX in upper-case hex, no leading zeros
    QString localmachineName();      // the local host name
    QString localIp();               // a "192.168." address of a running interface, or ""
    QString LocalMac();              // the greatest hardware address of the up and running interfaces
    QString LocalDiskSerial();       // the machine's serial number, "" when unreadable
    QString LocalSysInfor();         // product type, a blank, product version
    QString GetSysMemory();          // physical memory as "<megabytes>M"
    QString LocalCPUInfor();         // processor brand text with its line end, or ""
    QString GetIPAddressPlus();      // IPv4 address of the active interface, or ""
    QString GetMacAddressPlus();     // hardware address of that interface, or ""
    QString getClientInfo();         // compact client-info JSON text
    QString getMachineCode();        // SHA-1 of the primary hardware address, as decoded text
    QString getGUID();               // the serial number, else an id derived from the machine id, or ""
    QString getUUID();               // 32 lower-case hex digits
    QString getAuthToken();          // the settings item "AuthToken"
    // The application's preference store (~/.config/halvor/DorvanClient.conf). A store that is
    // no regular file or over kMaxSettingsFileBytes is set aside first; one that cannot be
    // answers defaultValue and keeps nothing.
    QVariant getSettingsValue(const QString &key, const QVariant &defaultValue);
    void setSettingsValue(const QString &key, const QVariant &value);
    // Members of the JSON object in "<home>/Documents/Halvor/Kestrum/config_app"; empty when
    // the file is missing, over the size limit of ReadJsonObjectFile or holds no object.
    QMap<QString, QVariant> getAppConfigValues();
    QString CalculationSM3(const QByteArray &data);   // 64 upper-case hex digits
    // "MAC OS": the fixed system name the page's system check shows; servers key on it.
    QString GetSysInfo();
    bool getCapsLockOn();            // always false

    void getcpuid(std::uint32_t cpuInfo[4], std::uint32_t leaf);  // EAX, EBX, ECX, EDX
    QString GetIPAddress();          // ""
    QString GetMacAddress();         // ""
    QString queryProxy();            // {"enabled":false,"proxyString":""}
    // "macOS " + the system's version number: the system label of the device report and
    // getClientInfo (the bank's services key on its "macOS " form).
    QString getSystemVersion();
    QString getClientVersion();      // "1.0.0.0"
    QDir configDir();                // "<home>/.config"
    QMap<QString, QVariant> getInfoValues();  // JSON object of "info" in the application folder
    bool IPLive(const QString &address, int port);  // TCP connect to an IP literal within 100 ms
    // Reads the whole file into out. -1 when it cannot be opened or is not empty, 0 when empty.
    int readFile(const std::string &path, std::string &out);
    // Installs a Debian package with "pkexec dpkg -i", its error output going to errorPath.
    // -1 when the installer cannot be started or the path could read as an option, else 0.
    int getSystemArchitecture(const std::string &packagePath, const std::string &errorPath);

    // ---- Network (pubfunc_network.cpp) ----
    // Body of a GET as UTF-8 text; "" on any failure or when the time limit passes.
    QString GetHtml(const QString &url);
    // The public IPv4 address in a public-address page: the text after the first "=" of the
    // fourteenth "<br/>" piece, blanks and line ends removed first; "" when absent.
    QString GetNetIP(const QString &page);
    // GET into filePath without waiting: done(ok) is called once, later, on this thread; ok only
    // for a finished reply with status 200 whose whole body was written; a body larger than the
    // download limit (announced or received) fails at once. The file is replaced
    // whole or not at all; redirects are not followed. The download belongs to owner: once
    // owner is destroyed it is dropped, done is never called and the file stays as it was.
    void downloadFile(const QString &filePath, const QString &url, QObject *owner,
                      std::function<void(bool ok)> done);
    // The same, committing only when the body's MD5 equals expectedMd5 (hex, either case).
    void downloadFile(const QString &filePath, const QString &url, const QString &expectedMd5, QObject *owner,
                      std::function<void(bool ok)> done);
    // Streams a GET into filePath; the wait ends after idleMs without data (no limit when
    // idleMs <= 0). The file is replaced only when the transfer finished without error.
    bool downloadFileFromURL(const QString &url, const QString &filePath, int idleMs);
    // Time limit of GetHtml and downloadFile, 10,000 ms unless a test changes it.
    void setNetworkTimeoutMs(int ms);
    int networkTimeoutMs() const;
    // Size limit of downloadFile in bytes: the setting contentDownloadMaxMiB unless a test
    // changes it.
    void setDownloadMaxBytes(qint64 bytes);

    // ---- Files (pubfunc_files.cpp) ----
    // Files of the client's folders are read only when regular and within a limit
    // (ReadLimitedFile); a refused one reads as missing.
    // The limit of qReadFile and of the time line: snapshots of a few thousand starts.
    static constexpr qint64 kMaxTextFileBytes = qint64(4) << 20;
    // 32 lower-case hex digits; "" when unreadable or larger than the download limit, which no
    // file the client downloads passes.
    QString MD5Check(const QString &filePath);
    bool PathExist(const QString &path);
    // Removes the folder and everything in it; a symbolic link is removed itself, never
    // followed. False for "" and when the folder could not be removed; true when no folder
    // is there.
    bool deleteDirectory(const QString &path);
    // True when a folder exists at the path or was created with its parents; the client's own
    // folder, so it and the parents created are owner-only.
    bool createDirectory(const QString &path);
    void writeToFile(const QString &path, const QString &text);
    void qReadFile(const QString &path, QString &text);   // appends the file's text (Text mode)
    void qDeleteFile(const QString &path);
    std::string GetCrashFilePath();   // "<cache>/config/"

    // ---- JSON (pubfunc_json.cpp) ----
    void parseJson(const QString &key, const QString &json, QString &value);
    void vectorJson(const QString &json, QVector<AddJson> &pairs);
    QString createJson(const QVector<AddJson> &pairs);

    // ---- Browser-configuration readers (pubfunc_browserconfig.cpp) ----
    void GetBaseCDNByContent(const QString &json, QString &baseCDN);
    void GetHomeZipInfoByContent(const QString &json, QString &url, QString &md5, QString &pwd);
    void GetUseClientCerSSLByContent(const QString &json, QString &flag);
    void GetJsonBaseCDN(const QString &path, const QString &key, QString &value);
    void GetJsonHomeZip(const QString &path, QString &url, QString &md5, QString &pwd);
    void GetJsonUseClientCerSSL(const QString &path, bool &flag);
    void GetJsonServerCerList(const QString &path, QString &gmUrl, QString &gmMd5, QString &rsaUrl,
                              QString &rsaMd5);
    void GetJsonClientCerList(const QString &path, QString &gmUrl, QString &gmMd5, QString &gmPwd,
                              QString &rsaUrl, QString &rsaMd5, QString &rsaPwd);
    void GetJsonGmSSLStrategy(const QString &path, QString &strategy);

    // ---- Start-up time line (pubfunc_timeline.cpp) ----
    std::string GetCurrentTimeString();   // "yyyy-MM-dd hh:mm:ss.zzz", local time
    // A record of the step nodeName that begins now: "MacOS", blocking, on the main path, its
    // outcome flag set; the caller adds the end time and outcome text it knows.
    tagTimeLineInfo StartTimeLineRecord(const std::string &nodeName, const std::string &nodeDesc);
    void SetTimeLineInfo(tagTimeLineInfo info);
    // Appends a snapshot of the run's records to "<cache>/data/TimeLine.txt"; a file that holds
    // no array, or is refused, is replaced by the snapshot alone.
    void SetTimeLineInfoFinal();

    // ---- Window moves (pubfunc.cpp) ----
    // Kept in the interface; windows are moved by their own views, so both do nothing.
    void MoveWindow(std::uint64_t window);
    void MoveWindowToNormal(std::uint64_t window, int state);

    pubFunc(const pubFunc &) = delete;
    pubFunc &operator=(const pubFunc &) = delete;

private:
    pubFunc();

    Json::Value m_timeLine;   // null until the first record, then an array of records
    int m_networkTimeoutMs = 10000;
    qint64 m_downloadMaxBytes;
};
