#pragma once

#include <QString>
#include <QStringList>

// The settings of this build: hosts, addresses, keys and tokens that the client must not
// carry as source constants. They come from one INI file, "halvor.ini" in the application
// folder, or the file named by the environment variable HALVOR_SETTINGS; all keys lie
// under [General]. Values are never logged. A missing key reads as the empty text.
class BuildSettings
{
public:
    // The settings of this process, read once from settingsFilePath().
    static const BuildSettings &instance();
    // $HALVOR_SETTINGS when set and non-empty, else "<application folder>/halvor.ini".
    static QString settingsFilePath();

    // Reads the file at path; a missing or unreadable file gives empty settings.
    explicit BuildSettings(const QString &path);

    bool isLoaded() const { return m_loaded; }

    QString pageHomeZip() const { return m_pageHomeZip; }                 // g_page_homezip
    QString bankDomainPro() const { return m_bankDomainPro; }             // g_bank_domain_pro
    QString checkNetBankUrlPre() const { return m_checkNetBankUrlPre; }   // check_netBankUrl_pre
    QString downloadConfigUrl() const { return m_downloadConfigUrl; }     // g_downloadconfig_url
    QString defaultInterfaceDomain() const { return m_defaultInterfaceDomain; }  // g_kDefaultInterfaceDomain
    QString clientDownloadPage() const { return m_clientDownloadPage; }   // g_clientDownloadPage
    QString softwareKey() const { return m_softwareKey; }                 // software_key (application key)
    // g_keyConfigFile: SM4 key of the browser configuration and the per-host stores;
    // empty unless exactly 16 characters.
    QString keyConfigFile() const { return m_keyConfigFile; }
    QString keyHostFile() const { return m_keyConfigFile; }               // g_keyHostFile: the same key
    QString keyConfigFileZQ() const { return m_keyConfigFileZQ; }         // keyConfigFileZQ, checked likewise
    // Public search engine's front page, loaded in place of a blocked navigation.
    QString blockedNavigationPageUrl() const { return m_blockedNavigationPageUrl; }
    QString publicAddressPageUrl() const { return m_publicAddressPageUrl; }
    QString crashUploadUrl() const { return m_crashUploadUrl; }
    QString uploadClientId() const { return m_uploadClientId; }
    QString uploadTokenText() const { return m_uploadTokenText; }
    QString uploadPlainValue() const { return m_uploadPlainValue; }
    QStringList preferredClientCertSerials() const { return m_preferredClientCertSerials; }
    QString contentNetworkHost() const { return m_contentNetworkHost; }   // host of the built-in pages
    QString pageArchivePassword() const { return m_pageArchivePassword; } // password of the shipped archive
    // Password of the default home-page archive shipped in the application folder.
    QString defaultHomeZipPassword() const { return m_defaultHomeZipPassword; }
    QString ebankingOrigin() const { return m_ebankingOrigin; }           // https origin, no path
    // The bank's hosts, whose https pages (default port) may call native commands, and full
    // origins ("http://127.0.0.1:8080") trusted exactly; when the setting is empty: the
    // content network host, the bank host and the host of the e-banking origin.
    QStringList trustedHosts() const { return m_trustedHosts; }

    // Update service and password-input plug-in.
    // Time limit of each update-service request and of a silent update package transfer,
    // in milliseconds; 30,000 when unset or not a positive number.
    int updateRequestTimeoutMs() const { return m_updateRequestTimeoutMs; }
    // Largest update package the client takes, in bytes (updatePackageMaxMiB; 1024 MiB when
    // unset or not a positive number).
    qint64 updatePackageMaxBytes() const { return m_updatePackageMaxBytes; }
    // Hosts besides the update service's own origin that an update package link (or a redirect
    // of it) may lead to: a host name means its https pages on the default port, a full origin
    // exactly that origin. Empty setting: the host of g_clientDownloadPage.
    QStringList updatePackageHosts() const { return m_updatePackageHosts; }
    // Largest browser configuration or home-page archive download, in bytes
    // (contentDownloadMaxMiB; 128 MiB when unset or not a positive number).
    qint64 contentDownloadMaxBytes() const { return m_contentDownloadMaxBytes; }
    // Process name of the password-input plug-in, counted in the running command lines.
    QString passwordPluginProcessName() const { return m_passwordPluginProcessName; }
    // Program and arguments that start the plug-in's guard service; run without a shell.
    QString passwordPluginStartCommand() const { return m_passwordPluginStartCommand; }

    // Security checks and plug-in installation. A relative path in these settings lies in the
    // application folder; the accessors give it absolute.
    QString probeToolPath() const { return m_probeToolPath; }                 // firewall and certificate probe
    QString antivirusProcessName() const { return m_antivirusProcessName; }   // process of the antivirus product
    QString pluginPackageFolder() const { return m_pluginPackageFolder; }     // ends with "/"
    QString pluginPackageExtension() const { return m_pluginPackageExtension; }  // ".deb"
    QString pluginInstallerPath() const { return m_pluginInstallerPath; }     // installs a package folder
    QString applicationOpenerPath() const { return m_applicationOpenerPath; } // opens an installer package
    // Folders whose files "installApp" may open (canonical where they exist).
    QStringList installTrustedFolders() const { return m_installTrustedFolders; }
    // SHA-256 fingerprint of the bank's root certificate: 64 lower-case hex digits, else empty.
    QString bankRootCertSha256() const { return m_bankRootCertSha256; }

    // Crypto SDK: the library the client loads (cryptoSdkLibraryPath; a relative path is taken
    // from the application folder; empty: "libGM-Dyld-mac.so" there), and the one application
    // that the default browser configuration names for it.
    QString cryptoSdkLibraryPath() const { return m_cryptoSdkLibraryPath; }
    QString defaultSdkAppId() const { return m_defaultSdkAppId; }
    QString defaultSdkBusinessId() const { return m_defaultSdkBusinessId; }
    QString defaultSdkKeyVersion() const { return m_defaultSdkKeyVersion; }
    QString defaultSdkToken() const { return m_defaultSdkToken; }

    // Archive pages: true serves archive hosts under the archive schemes (hvzip, hvzips) instead
    // of their own http/https address.
    bool archiveSchemeFallback() const { return m_archiveSchemeFallback; }

private:
    bool m_loaded = false;
    QString m_pageHomeZip;
    QString m_bankDomainPro;
    QString m_checkNetBankUrlPre;
    QString m_downloadConfigUrl;
    QString m_defaultInterfaceDomain;
    QString m_clientDownloadPage;
    QString m_softwareKey;
    QString m_keyConfigFile;
    QString m_keyConfigFileZQ;
    QString m_blockedNavigationPageUrl;
    QString m_publicAddressPageUrl;
    QString m_crashUploadUrl;
    QString m_uploadClientId;
    QString m_uploadTokenText;
    QString m_uploadPlainValue;
    QStringList m_preferredClientCertSerials;
    QString m_contentNetworkHost;
    QString m_pageArchivePassword;
    QString m_defaultHomeZipPassword;
    QString m_ebankingOrigin;
    QStringList m_trustedHosts;

    int m_updateRequestTimeoutMs = 30000;
    qint64 m_updatePackageMaxBytes = qint64(1024) << 20;
    QStringList m_updatePackageHosts;
    qint64 m_contentDownloadMaxBytes = qint64(128) << 20;
    QString m_passwordPluginProcessName;
    QString m_passwordPluginStartCommand;

    QString m_probeToolPath;
    QString m_antivirusProcessName;
    QString m_pluginPackageFolder;
    QString m_pluginPackageExtension;
    QString m_pluginInstallerPath;
    QString m_applicationOpenerPath;
    QStringList m_installTrustedFolders;
    QString m_bankRootCertSha256;

    QString m_cryptoSdkLibraryPath;
    QString m_defaultSdkAppId;
    QString m_defaultSdkBusinessId;
    QString m_defaultSdkKeyVersion;
    QString m_defaultSdkToken;

    // Archive pages.
    bool m_archiveSchemeFallback = false;
};
