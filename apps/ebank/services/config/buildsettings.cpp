/*
 * Reads the client's ini file once and keeps the values for the life of the process. The first
 * call of instance() picks the path, from HALVOR_SETTINGS or else the application folder, and
 * builds the one object; later changes to the file or the variable are not seen. The constructor
 * stops early when the file can't be opened or parsed, and otherwise passes each key through a
 * helper that trims, splits, checks or resolves it. Some values fall back on others read earlier,
 * so the order of the assignments matters.
 */
#include "apps/ebank/services/config/buildsettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>
#include <QVariant>

namespace {

// QSettings turns an unquoted value with commas into a list; the settings here are
// single texts unless read as a list, so a list is put back together.
QString text(const QSettings &settings, const char *key)
{
    // An unquoted a,b arrives as the list {a, b} and leaves as the text "a,b" again.
    const QVariant value = settings.value(QLatin1String(key));
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    // A key that is not in the file gives an invalid QVariant and so an empty text: absent and
    // empty settings look alike to the callers.
    return value.toString().trimmed();
}

// Takes both forms QSettings may deliver: a ready list for unquoted commas, or one text, as for a
// quoted value, which is split here. Items are trimmed and empty ones dropped, so "a, ,b" gives a
// and b, and an absent key gives an empty list.
QStringList list(const QSettings &settings, const char *key)
{
    const QVariant value = settings.value(QLatin1String(key));
    QStringList items = value.type() == QVariant::StringList
                            ? value.toStringList()
                            : value.toString().split(QLatin1Char(','));
    QStringList result;
    for (const QString &item : items) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            result << trimmed;
    }
    return result;
}

// A size in MiB as bytes; a value that is no positive number keeps fallback.
qint64 mebibytes(const QSettings &settings, const char *key, qint64 fallback)
{
    bool isNumber = false;
    const qint64 value = text(settings, key).toLongLong(&isNumber);
    // The upper bound keeps the shift below from overflowing: 2^40 MiB is 2^60 bytes, which still
    // fits in a qint64.
    if (!isNumber || value <= 0 || value > (qint64(1) << 40))
        return fallback;
    // One MiB is 2^20 bytes, so 200 becomes 209715200.
    return value << 20;
}

// An SM4 key must be 16 single-byte characters; anything else is treated as absent.
QString sm4Key(const QSettings &settings, const char *key)
{
    const QString value = text(settings, key);
    if (value.isEmpty()) {
        qWarning() << "BuildSettings: missing" << key;
        return QString();
    }
    // size() counts UTF-16 units and toUtf8() counts bytes; both are 16 only for plain ASCII.
    // Fifteen ASCII letters and one "é" are 16 units but 17 bytes, and are refused.
    if (value.size() != 16 || value.toUtf8().size() != 16) {
        // Logs the name of the setting only, so the key itself stays out of the log.
        qWarning() << "BuildSettings:" << key << "is not a 16-character key; ignored";
        return QString();
    }
    return value;
}

// applicationDirPath() needs an application object. Settings read before one exists take the
// folder from the kernel's link to the running executable instead.
QString applicationFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

// A tool or folder of the settings: relative ones lie in the application folder.
QString pathInApplicationFolder(const QString &value)
{
    // An empty value stays empty; otherwise a tool that is not set would turn into the application
    // folder itself.
    if (value.isEmpty() || QDir::isAbsolutePath(value))
        return value;
    // cleanPath also resolves dots: "../tools/x" seen from /opt/app becomes /opt/tools/x.
    return QDir::cleanPath(applicationFolder() + QLatin1Char('/') + value);
}

QString withTrailingSlash(const QString &folder)
{
    // Empty stays empty here too, since adding the slash would turn an unset folder into the root
    // folder.
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Accepts "AB:CD:..." as certificate viewers print it, or plain hex, in either case.
QString sha256Fingerprint(const QSettings &settings, const char *key)
{
    // Colons and case go before the check, so what is kept is either empty or exactly 64
    // lower-case hex digits.
    QString value = text(settings, key).remove(QLatin1Char(':')).toLower();
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    // An empty value passes without a warning: leaving the fingerprint out is allowed, and the
    // probe tool then answers 0.
    if (!value.isEmpty() && !hex.match(value).hasMatch()) {
        qWarning() << "BuildSettings:" << key << "is not a SHA-256 fingerprint; ignored";
        return QString();
    }
    return value;
}

// The crypto SDK library: the setting's path, a relative one taken from the application folder;
// without a setting, the stand-in built beside the client.
QString cryptoSdkLibrary(const QString &setting)
{
    return pathInApplicationFolder(setting.isEmpty() ? QStringLiteral("libGM-Dyld-mac.so") : setting);
}

}  // namespace

const BuildSettings &BuildSettings::instance()
{
    // A local static is built on the first call, once even if several threads arrive together.
    // HALVOR_SETTINGS must therefore be set before anyone asks for the settings.
    static const BuildSettings settings(settingsFilePath());
    return settings;
}

QString BuildSettings::settingsFilePath()
{
    const QString fromEnvironment = QFile::decodeName(qgetenv("HALVOR_SETTINGS"));
    // A variable that is set but empty counts as not set.
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return applicationFolder() + QStringLiteral("/halvor.ini");
}

// The library path gets its default in the initialiser, so it is filled even when the constructor
// returns early.
BuildSettings::BuildSettings(const QString &path) : m_cryptoSdkLibraryPath(cryptoSdkLibrary(QString()))
{
    // QSettings reports no error for a file that does not exist and just reads as empty, so
    // opening the file first is what tells a missing file from an empty one.
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) {
        qWarning() << "BuildSettings: cannot read settings file" << path;
        return;
    }
    probe.close();

    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        qWarning() << "BuildSettings: malformed settings file" << path;
        return;
    }
    // Set once the file has opened and parsed; a single refused value further down does not take
    // it back.
    m_loaded = true;

    // Keys are read without a group name, which in an ini file means those under [General].
    m_pageHomeZip = text(settings, "g_page_homezip");
    m_bankDomainPro = text(settings, "g_bank_domain_pro");
    m_checkNetBankUrlPre = text(settings, "check_netBankUrl_pre");
    m_downloadConfigUrl = text(settings, "g_downloadconfig_url");
    m_defaultInterfaceDomain = text(settings, "g_kDefaultInterfaceDomain");
    m_clientDownloadPage = text(settings, "g_clientDownloadPage");
    m_softwareKey = text(settings, "software_key");
    m_keyConfigFile = sm4Key(settings, "g_keyConfigFile");
    m_keyConfigFileZQ = sm4Key(settings, "keyConfigFileZQ");
    m_blockedNavigationPageUrl = text(settings, "blockedNavigationPageUrl");
    m_publicAddressPageUrl = text(settings, "publicAddressPageUrl");
    m_crashUploadUrl = text(settings, "crashUploadUrl");
    m_uploadClientId = text(settings, "uploadClientId");
    m_uploadTokenText = text(settings, "uploadTokenText");
    m_uploadPlainValue = text(settings, "uploadPlainValue");
    m_preferredClientCertSerials = list(settings, "preferredClientCertSerials");
    m_contentNetworkHost = text(settings, "contentNetworkHost");
    m_pageArchivePassword = text(settings, "pageArchivePassword");
    m_defaultHomeZipPassword = text(settings, "defaultHomeZipPassword");
    m_ebankingOrigin = text(settings, "ebankingOrigin");

    m_probeToolPath = pathInApplicationFolder(text(settings, "probeToolPath"));
    m_antivirusProcessName = text(settings, "antivirusProcessName");
    // The slash is added after the path is resolved, because cleanPath would strip it again.
    m_pluginPackageFolder = withTrailingSlash(pathInApplicationFolder(text(settings, "pluginPackageFolder")));
    m_pluginPackageExtension = text(settings, "pluginPackageExtension");
    m_pluginInstallerPath = pathInApplicationFolder(text(settings, "pluginInstallerPath"));
    m_applicationOpenerPath = pathInApplicationFolder(text(settings, "applicationOpenerPath"));
    for (const QString &folder : list(settings, "installTrustedFolders"))
        m_installTrustedFolders << pathInApplicationFolder(folder);
    m_bankRootCertSha256 = sha256Fingerprint(settings, "bankRootCertSha256");

    m_trustedHosts = list(settings, "trustedHosts");
    // The fallback applies only when no host is listed; a list in the file replaces it and is not
    // added to it.
    if (m_trustedHosts.isEmpty()) {
        const QString originHost = QUrl(m_ebankingOrigin).host();
        for (const QString &host : {m_contentNetworkHost, m_bankDomainPro, originHost}) {
            if (!host.isEmpty() && !m_trustedHosts.contains(host))
                m_trustedHosts << host;
        }
    }

    bool isNumber = false;
    // Text that is no number, a number too large for an int, zero and negative values all leave
    // the default timeout in place.
    const int timeoutMs = text(settings, "updateRequestTimeoutMs").toInt(&isNumber);
    if (isNumber && timeoutMs > 0)
        m_updateRequestTimeoutMs = timeoutMs;
    // The member's present value is passed as the fallback, so a missing or unusable setting
    // leaves the default as it was.
    m_updatePackageMaxBytes = mebibytes(settings, "updatePackageMaxMiB", m_updatePackageMaxBytes);
    m_contentDownloadMaxBytes = mebibytes(settings, "contentDownloadMaxMiB", m_contentDownloadMaxBytes);
    m_updatePackageHosts = list(settings, "updatePackageHosts");
    // Without listed hosts, packages are tied to the host of the download page read above; if that
    // has no host either, the list stays empty.
    if (m_updatePackageHosts.isEmpty()) {
        const QString downloadHost = QUrl(m_clientDownloadPage).host();
        if (!downloadHost.isEmpty())
            m_updatePackageHosts << downloadHost;
    }
    m_passwordPluginProcessName = text(settings, "passwordPluginProcessName");
    m_passwordPluginStartCommand = text(settings, "passwordPluginStartCommand");
    // Replaces the initialiser's default; an empty setting leads to the same library in the
    // application folder.
    m_cryptoSdkLibraryPath = cryptoSdkLibrary(text(settings, "cryptoSdkLibraryPath"));
    m_defaultSdkAppId = text(settings, "defaultSdkAppId");
    m_defaultSdkBusinessId = text(settings, "defaultSdkBusinessId");
    m_defaultSdkKeyVersion = text(settings, "defaultSdkKeyVersion");
    m_defaultSdkToken = text(settings, "defaultSdkToken");
    // Archive pages.
    m_archiveSchemeFallback = text(settings, "archiveSchemeFallback") == QLatin1String("true");
}
