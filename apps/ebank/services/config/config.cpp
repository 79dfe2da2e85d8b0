#include "apps/ebank/services/config/config.h"

#include "apps/ebank/services/config/buildsettings.h"
#include "apps/ebank/services/config/datapaths.h"
#include "apps/ebank/services/config/jsonobjectfile.h"
#include "apps/ebank/services/wholefile/limitedfile.h"
#include "platform/ownerfiles/ownerfiles.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QVariant>

namespace {

const QString kGroup = QStringLiteral("General");

}  // namespace

Config *Config::GetInstance()
{
    // Never destroyed: windows may still read settings while static objects are torn down.
    static Config *instance = new Config();
    return instance;
}

void Config::init()
{
    m_settingsPath = DataPaths::settingsFile();
    qDebug() << "Config() appPath:" << m_settingsPath;
    // Every start (and every cache clearing) makes the client's folders its user's alone,
    // folders an older version left open included.
    ownerfiles::MakeFolder(DataPaths::cacheFolder());
    ownerfiles::MakeFolder(DataPaths::dataFolder());
    initSettings();
}

bool Config::settingsUsable() const
{
    // QSettings opens the file by name and reads it whole, waiting on a named pipe for ever.
    return !m_settingsPath.isEmpty() && PrepareLimitedFile(m_settingsPath, kMaxSettingsFileBytes);
}

void Config::initSettings()
{
    if (!settingsUsable())
        return;
    QSettings settings(m_settingsPath, QSettings::IniFormat);
    settings.beginGroup(kGroup);
    // A file without "VersionName" has never been set up (first start or a damaged file).
    if (settings.value(QStringLiteral("VersionName")).toString().isEmpty()) {
        settings.setValue(QStringLiteral("ProxyEnable"), false);
        settings.setValue(QStringLiteral("Proxy"), QString());
        settings.setValue(QStringLiteral("bIsWndMax"), false);
        settings.setValue(QStringLiteral("MasterNoMode"), false);
        settings.setValue(QStringLiteral("QuitMode"), false);
        settings.setValue(QStringLiteral("ClearSiteData"), 0);
        settings.setValue(QStringLiteral("checkUpdate"), 1);
        settings.setValue(QStringLiteral("Version"), getAppVersion());
        qDebug() << "init APP_VERSIONNAME ";
        settings.setValue(QStringLiteral("VersionName"), QStringLiteral("1.0.0.0"));
        settings.setValue(QStringLiteral("cycle"), 0);
        settings.setValue(QStringLiteral("cacheFlag"), 0);
        settings.setValue(QStringLiteral("autoCheckUpdate"), 1);
    }
    const QString origin = BuildSettings::instance().ebankingOrigin();
    settings.setValue(QStringLiteral("Locale"), QStringLiteral("gb"));
    settings.setValue(QStringLiteral("SoftwareId"), m_softwareId);
    settings.setValue(QStringLiteral("LoginDomain"), origin);
    settings.setValue(QStringLiteral("DownCertDomain"), origin);
    settings.setValue(QStringLiteral("InterfaceDomain"), origin);
    settings.setValue(QStringLiteral("isSupportZQ"), QStringLiteral("false"));
    settings.endGroup();
    settings.sync();
    // Later writes keep these permissions; the token is stored here.
    ownerfiles::RestrictFile(m_settingsPath);
}

QVariant Config::readValue(const QString &key) const
{
    // Values may be tokens or page data: only the key name goes to the log.
    qDebug() << "getItem() name:" << key;
    if (!settingsUsable())
        return QVariant();
    QSettings settings(m_settingsPath, QSettings::IniFormat);
    return settings.value(kGroup + QLatin1Char('/') + key, QString());
}

void Config::writeValue(const QString &key, const QVariant &value)
{
    if (!settingsUsable())
        return;
    QSettings settings(m_settingsPath, QSettings::IniFormat);
    settings.setValue(kGroup + QLatin1Char('/') + key, value);
    settings.sync();
}

QString Config::getItem(const QString &key)
{
    return readValue(key).toString();
}

bool Config::getBool(const QString &key)
{
    return readValue(key).toBool();
}

void Config::setItem(const QString &key, const QString &value)
{
    writeValue(key, value);
}

void Config::setBool(const QString &key, bool value)
{
    writeValue(key, value);
}

QString Config::getAppVersion()
{
    m_softwareId = QStringLiteral("3");
    return m_softwareId + (m_entOrPer == 1 ? QStringLiteral(".0.0.1") : QStringLiteral(".0.0.5"));
}

QString Config::readSettings()
{
    QVariantMap map;
    if (settingsUsable()) {
        QSettings settings(m_settingsPath, QSettings::IniFormat);
        settings.beginGroup(kGroup);
        for (const QString &key : settings.childKeys())
            map.insert(key, settings.value(key));
        settings.endGroup();
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Indented));
}

QVariantMap Config::getAppConfigValues()
{
    return ReadJsonObjectFile(DataPaths::appConfigFile());
}

void Config::SetEntOrPer(int entOrPer)
{
    m_entOrPer = entOrPer;
}

int Config::GetEntOrPer() const
{
    return m_entOrPer;
}

QString Config::GetCachePath()
{
    return DataPaths::cacheFolder();
}

QString Config::GetBrowserConfigFilePath()
{
    return DataPaths::browserConfigFile();
}

QString Config::GetBrowserHomeZipFilePath()
{
    return DataPaths::homeZipFile();
}

QString Config::GetConfigFilePath()
{
    const QString path = DataPaths::baseCdnFile();
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))  // a missing data folder leaves it absent
            ownerfiles::Restrict(file);
    }
    return path;
}
