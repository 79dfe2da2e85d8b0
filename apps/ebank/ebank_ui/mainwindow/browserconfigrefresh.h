#pragma once

#include <QString>

#include <functional>
#include <string>

class QObject;

// The bank's browser configuration and the home-page archive in the cache folder: reading the
// encrypted configuration, refreshing both files from the content network at start and
// falling back on the copies shipped in the application folder. The main window's members of
// the same concern call these; tests call them with loopback addresses and folders of their own.
// Main thread only. No key, password or decrypted text is ever logged.
namespace ebank_ui {

// What the refresh takes from the build.
struct BrowserConfigSources
{
    QString downloadConfigUrl;  // g_downloadconfig_url
    QString configKey;          // g_keyConfigFile, the 16-character SM4 key
    QString defaultsFolder;     // holds the default "BrowserConfig.json" and "home.zip"

    // The build settings and the application folder.
    static BrowserConfigSources fromBuild();
};

// How one refresh ended, as its two time-line records tell it.
struct BrowserConfigRefreshResult
{
    // 0: no file before, the download failed, yet a file now; 1: the old file kept after a
    // failed download; 2: downloaded; 3: no file after the download attempt, the defaults
    // copied; 4: the file did not decrypt (overrides 0 to 3).
    int state = 0;
    QString configStatus;   // statusInfo of "UpdateConfigFile"
    QString homeZipStatus;  // statusInfo of "UpdateHomeZip"
};

// Downloads the configuration into the cache folder, falls back on the old file or the
// defaults, writes the client-certificate switch and the last baseCDN, and makes the cached
// home archive match the configuration's MD5: downloaded (kept only when its MD5 matches) or
// copied from the defaults. Records "UpdateConfigFile" and "UpdateHomeZip" on the time line
// and writes the time line out. Never waits: each of at most two downloads (up to the network
// time limit each) answers later, and done is called once at the end, never before this
// returns. The refresh belongs to owner: once owner is destroyed it stops where it is, done is
// never called, and every file is as it was or replaced whole.
void RefreshBrowserConfig(const BrowserConfigSources &sources, QObject *owner,
                          std::function<void(const BrowserConfigRefreshResult &)> done);

// The string value of key in the cache folder's "Config.json", as UTF-8; "" when the file is
// empty, not JSON or lacks the key.
std::string GetConfig(const QString &key);
// Replaces "Config.json" by the indented JSON object holding the one member.
void StoreConfig(const QString &key, const QString &value);

// The decrypted JSON text of the configuration file at path: the SM4 plain text of the text
// after the file's last line break. "" when the file cannot be opened (after the line
// "读取文件失败" on standard output), is refused (ReadLimitedFile: no regular file, or more than
// the hex of a configuration file's limit), when that text is empty or when it does not decrypt.
std::string DecryptBrowserConfigFile(const QString &path, const QString &key);

}  // namespace ebank_ui
