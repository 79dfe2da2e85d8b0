#include "apps/ebank/services/config/buildsettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>
#include <QVariant>

namespace {

// QSettings turns an unquoted value with commas into a list; the settings here are
// single texts unless read as a list, so a list is put back together.
QString text(const QSettings &settings, const char *key)
{
    const QVariant value = settings.value(QLatin1String(key));
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString().trimmed();
}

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

// An SM4 key must be 16 single-byte characters; anything else is treated as absent.
QString sm4Key(const QSettings &settings, const char *key)
{
    const QString value = text(settings, key);
    if (value.isEmpty()) {
        qWarning() << "BuildSettings: missing" << key;
        return QString();
    }
    if (value.size() != 16 || value.toUtf8().size() != 16) {
        qWarning() << "BuildSettings:" << key << "is not a 16-character key; ignored";
        return QString();
    }
    return value;
}

QString applicationFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

}  // namespace

const BuildSettings &BuildSettings::instance()
{
    static const BuildSettings settings(settingsFilePath());
    return settings;
}

QString BuildSettings::settingsFilePath()
{
    const QString fromEnvironment = QFile::decodeName(qgetenv("HALVOR_SETTINGS"));
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return applicationFolder() + QStringLiteral("/halvor.ini");
}

BuildSettings::BuildSettings(const QString &path)
{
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
    m_loaded = true;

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

    m_trustedHosts = list(settings, "trustedHosts");
    if (m_trustedHosts.isEmpty()) {
        const QString originHost = QUrl(m_ebankingOrigin).host();
        for (const QString &host : {m_contentNetworkHost, m_bankDomainPro, originHost}) {
            if (!host.isEmpty() && !m_trustedHosts.contains(host))
                m_trustedHosts << host;
        }
    }

    // Archive pages.
    m_archiveSchemeFallback = text(settings, "archiveSchemeFallback") == QLatin1String("true");
}
