#pragma once

#include <QString>

#include <string>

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

// The decrypted JSON text of the configuration file at path: the SM4 plain text of the text
// after the file's last line break. "" when the file cannot be opened (after the line
// "读取文件失败" on standard output), when that text is empty or when it does not decrypt.
std::string DecryptBrowserConfigFile(const QString &path, const QString &key);

}  // namespace ebank_ui
