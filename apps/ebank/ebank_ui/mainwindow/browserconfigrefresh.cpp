/*
 * Refreshes the encrypted browser configuration and the home archive that it names, falling back
 * on cached copies or on the pair shipped with the application. RefreshBrowserConfig starts the
 * first download; when that ends, afterConfigDownload settles on a state, decrypts the
 * configuration and uses its MD5 to decide whether the archive can stay or must be fetched. A
 * shared Refresh carries the data across these callbacks, and finish reports the result to the
 * caller. Both steps are also written to a timeline of records.
 */
#include "apps/ebank/ebank_ui/mainwindow/browserconfigrefresh.h"

#include "apps/ebank/services/config/buildsettings.h"
#include "apps/ebank/services/config/config.h"
#include "apps/ebank/services/config/datapaths.h"
#include "apps/ebank/services/config/jsonobjectfile.h"
#include "smcrypto/sm4_text.h"
#include "apps/ebank/services/pubfunc/pubfunc.h"
#include "apps/ebank/services/pubfunc/tagtimelineinfo.h"
#include "apps/ebank/services/wholefile/limitedfile.h"
#include "apps/ebank/services/wholefile/wholefile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <iostream>
#include <memory>

namespace ebank_ui {

namespace {

// The outcome for the configuration, handed to the caller in the result. Value 0 means that the
// file was absent before, its download failed, and yet it is there afterwards.
enum RefreshState {
    kAbsentYetPresent = 0,
    kKeptOld = 1,
    kDownloaded = 2,
    kDefaultsCopied = 3,
    kUndecryptable = 4,
};

// Takes the record by value, so the end time and status go into a copy and the caller's record
// stays as it was started.
void storeRecord(tagTimeLineInfo record, const QString &statusInfo)
{
    record.endTime = pubFunc::GetInstance()->GetCurrentTimeString();
    record.statusInfo = statusInfo.toStdString();
    pubFunc::GetInstance()->SetTimeLineInfo(record);
}

// Whether the archive at path has the configured digest. A missing archive (no digest) or a
// configuration without one never matches: the client would run without its home archive.
bool homeZipMatches(const QString &path, const QString &configuredMd5)
{
    // The comparison is exact, so the configured digest must use the same letter case as MD5Check
    // returns.
    const QString actual = pubFunc::GetInstance()->MD5Check(path);
    return !actual.isEmpty() && !configuredMd5.isEmpty() && actual == configuredMd5;
}

// Byte copy that replaces target whole, or leaves it as it was.
bool copyWhole(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    return WriteWholeFile(target, in.readAll());
}

// The shipped configuration and archive over the cached ones, only when both are shipped.
// True when both were there to copy.
bool copyDefaults(const QString &defaultConfig, const QString &defaultHomeZip)
{
    pubFunc *pub = pubFunc::GetInstance();
    // Both are checked before either is copied, since an archive has to fit the configuration that
    // names its digest.
    if (!pub->PathExist(defaultConfig) || !pub->PathExist(defaultHomeZip))
        return false;
    // A failed write is only logged and the second copy is still tried, so a true result does not
    // prove that the files were written.
    if (!copyWhole(defaultConfig, DataPaths::browserConfigFile()))
        qDebug() << "BrowserConfig.json: default copy failed";
    if (!copyWhole(defaultHomeZip, DataPaths::homeZipFile()))
        qDebug() << "home.zip: default copy failed";
    return true;
}

}  // namespace

BrowserConfigSources BrowserConfigSources::fromBuild()
{
    const BuildSettings &settings = BuildSettings::instance();
    BrowserConfigSources sources;
    sources.downloadConfigUrl = settings.downloadConfigUrl();
    sources.configKey = settings.keyConfigFile();
    // The shipped pair is looked for beside the executable.
    sources.defaultsFolder = QCoreApplication::applicationDirPath();
    return sources;
}

namespace {

// One refresh between its two downloads; held by the steps that continue it.
struct Refresh
{
    BrowserConfigSources sources;
    // Passed on to both downloads; not owned here.
    QObject *owner = nullptr;
    std::function<void(const BrowserConfigRefreshResult &)> done;
    QString defaultConfig;
    QString defaultHomeZip;
    QString lastBaseCdn;
    // Taken before the download starts, because afterwards the file's presence no longer tells an
    // old copy from a new one.
    bool existedBefore = false;
    // Started with the first download and stored once the configuration is settled.
    tagTimeLineInfo configRecord;
    BrowserConfigRefreshResult result;
};

// The last step of a refresh. The archive's record is stored before the timeline is closed, and
// the caller is told last, when nothing remains to be done. The callback must not be empty, as
// calling an empty std::function throws.
void finish(const std::shared_ptr<Refresh> &refresh, tagTimeLineInfo zipRecord, const QString &homeZipStatus)
{
    refresh->result.homeZipStatus = homeZipStatus;
    storeRecord(zipRecord, homeZipStatus);
    pubFunc::GetInstance()->SetTimeLineInfoFinal();
    refresh->done(refresh->result);
}

// The configuration's download has ended: settle the configuration, then the home archive.
void afterConfigDownload(const std::shared_ptr<Refresh> &refresh, bool downloaded)
{
    pubFunc *pub = pubFunc::GetInstance();
    BrowserConfigRefreshResult &result = refresh->result;
    const QString configFile = DataPaths::browserConfigFile();
    const QString homeZipFile = DataPaths::homeZipFile();

    qDebug().noquote() << (downloaded ? QStringLiteral("BrowserConfig.json 下载成功")
                                      : QStringLiteral("BrowserConfig.json 下载失败"));
    // The file on disk counts, not only the download: after a failed download, a copy that existed
    // before gives kKeptOld. With no file at all the shipped pair is tried.
    if (QFile::exists(configFile)) {
        result.state = downloaded ? kDownloaded : refresh->existedBefore ? kKeptOld : kAbsentYetPresent;
    } else {
        // The result is not looked at. If nothing is shipped, the decryption below yields an empty
        // text and the state becomes kUndecryptable.
        copyDefaults(refresh->defaultConfig, refresh->defaultHomeZip);
        result.state = kDefaultsCopied;
    }

    const QString config = QString::fromStdString(DecryptBrowserConfigFile(configFile, refresh->sources.configKey));

    // Nothing in the client reads this file back; without a configuration the switch is off.
    QString useClientCert;
    pub->GetUseClientCerSSLByContent(config, useClientCert);
    if (useClientCert.isEmpty())
        useClientCert = QStringLiteral("0");
    qDebug().noquote() << "UseClientCerSSL : " + useClientCert;
    // The value is inserted without quotes, so the default gives {"UseClientCertSSL":0}.
    pub->writeToFile(DataPaths::clientCertFlagFile(),
                     QStringLiteral("{\"UseClientCertSSL\":") + useClientCert + QLatin1Char('}'));

    QString zipUrl, zipMd5, zipPwd;
    if (config.isEmpty()) {
        // Replaces whatever state was chosen above. The defaults are copied in the second switch
        // below, and the state stays kUndecryptable because they are not decrypted in this run.
        result.state = kUndecryptable;
        result.configStatus = QStringLiteral("decrypt BrowserConfig.json failed, copy from default.");
    } else {
        pub->GetHomeZipInfoByContent(config, zipUrl, zipMd5, zipPwd);
        if (result.state == kDownloaded) {
            QString baseCdn;
            pub->GetBaseCDNByContent(config, baseCdn);
            // Only a freshly downloaded configuration may change the stored value, and an equal
            // one is not written again.
            if (baseCdn != refresh->lastBaseCdn)
                StoreConfig(QStringLiteral("baseCDN"), baseCdn);
        }
        switch (result.state) {
        case kKeptOld:
            result.configStatus = QStringLiteral("BrowserConfig.json exist, use exist，don't download");
            break;
        case kDownloaded:
            result.configStatus = QStringLiteral("BrowserConfig.json not exist，download BrowserConfig.json OK");
            break;
        case kDefaultsCopied:
            result.configStatus =
                QStringLiteral("BrowserConfig.json not exist，download BrowserConfig.json fail, copy from default.");
            break;
        // Reached for kAbsentYetPresent, which gets no status text.
        default:
            break;
        }
    }
    // Stored before the archive's record starts, so the end time of this step does not include the
    // archive download.
    storeRecord(refresh->configRecord, result.configStatus);

    const tagTimeLineInfo zipRecord =
        pubFunc::GetInstance()->StartTimeLineRecord("UpdateHomeZip", "update home.zip file");
    // Each state gets its own treatment of the archive. Only a downloaded configuration leads to a
    // second download; the others use what is on disk or shipped.
    switch (result.state) {
    case kKeptOld:
        if (homeZipMatches(homeZipFile, zipMd5))
            return finish(refresh, zipRecord, QStringLiteral("config download fail and match zip, use exist zip"));
        // The kept configuration names a digest that the archive lacks, so both are replaced
        // together.
        copyDefaults(refresh->defaultConfig, refresh->defaultHomeZip);
        return finish(refresh, zipRecord,
                      QStringLiteral("config download fail and not match zip, both copy from default."));
    case kUndecryptable:
        copyDefaults(refresh->defaultConfig, refresh->defaultHomeZip);
        return finish(refresh, zipRecord, QStringLiteral("config file invalid, both copy init"));
    // The pair was already copied above, so the archive is not checked against the digest.
    case kDefaultsCopied:
        return finish(refresh, zipRecord, QStringLiteral("download config failed and no exist, both copy from default."));
    case kDownloaded:
        // A match saves the download. A configuration without a digest never matches and therefore
        // goes on to the download.
        if (homeZipMatches(homeZipFile, zipMd5))
            return finish(refresh, zipRecord, QStringLiteral("config download OK and match zip, use exist zip"));
        // Kept only when the downloaded bytes have the configured MD5.
        pub->downloadFile(homeZipFile, zipUrl, zipMd5, refresh->owner, [refresh, zipRecord](bool zipDownloaded) {
            // Runs when the archive's download ends. The captured shared pointer keeps the Refresh
            // alive until then, and the record is captured by value.
            if (zipDownloaded)
                return finish(refresh, zipRecord, QStringLiteral("config download OK but not match home.zip, then "
                                                                 "home.zip download OK."));
            // This also puts the shipped configuration over the one just downloaded, so that it
            // matches the shipped archive. The reported state remains kDownloaded.
            if (copyDefaults(refresh->defaultConfig, refresh->defaultHomeZip))
                return finish(refresh, zipRecord,
                              QStringLiteral("config download OK but not match home.zip, then home.zip download "
                                             "failed, both copy from default."));
            finish(refresh, zipRecord,
                   QStringLiteral("config download OK but not match home.zip, then home.zip download failed, copy "
                                  "from default failed."));
        });
        // The callback above finishes the refresh, so finish must not be called here as well.
        return;
    default:
        // For kAbsentYetPresent the archive stays as it is and the status is empty.
        return finish(refresh, zipRecord, QString());
    }
}

}  // namespace

// Prepares the shared state and starts the configuration's download; the result comes through
// done, not as a return value. The old base CDN and the file's presence are read before the
// download, which may change what is on disk.
void RefreshBrowserConfig(const BrowserConfigSources &sources, QObject *owner,
                          std::function<void(const BrowserConfigRefreshResult &)> done)
{
    pubFunc *pub = pubFunc::GetInstance();
    auto refresh = std::make_shared<Refresh>();
    // Copied, because the callbacks may need the sources after the caller's reference has ended.
    refresh->sources = sources;
    refresh->owner = owner;
    refresh->done = std::move(done);
    refresh->defaultConfig = sources.defaultsFolder + QStringLiteral("/BrowserConfig.json");
    refresh->defaultHomeZip = sources.defaultsFolder + QStringLiteral("/home.zip");
    pub->createDirectory(DataPaths::dataFolder());  // downloads and copies land there

    refresh->lastBaseCdn = QString::fromStdString(GetConfig(QStringLiteral("baseCDN")));
    // With nothing stored yet, the download URL stands in as the last value, so a configuration
    // whose base CDN equals it causes no write.
    if (refresh->lastBaseCdn.isEmpty())
        refresh->lastBaseCdn = sources.downloadConfigUrl;

    refresh->configRecord = pub->StartTimeLineRecord("UpdateConfigFile", "update BrowserConfig.json file");
    refresh->existedBefore = QFile::exists(DataPaths::browserConfigFile());
    pub->downloadFile(DataPaths::browserConfigFile(), sources.downloadConfigUrl, owner,
                      [refresh](bool downloaded) { afterConfigDownload(refresh, downloaded); });
}

// An empty result is what RefreshBrowserConfig takes to mean that nothing is stored.
std::string GetConfig(const QString &key)
{
    QString value;
    pubFunc::GetInstance()->GetJsonBaseCDN(Config::GetConfigFilePath(), key, value);
    return value.toStdString();
}

// Builds an object with this single key and replaces the whole file with it, so keys stored
// earlier do not survive.
void StoreConfig(const QString &key, const QString &value)
{
    QJsonObject object;
    object.insert(key, value);
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Indented);
    if (!WriteWholeFile(DataPaths::baseCdnFile(), text))
        qDebug() << "jsonFile open error";
}

// Returns an empty string when the file cannot be read, is over the limit or has no text on its
// last line. afterConfigDownload treats an empty result as undecryptable.
std::string DecryptBrowserConfigFile(const QString &path, const QString &key)
{
    // Hex text of a configuration of at most the configuration files' limit, and its padding.
    constexpr qint64 kMaxBytes = 2 * kMaxJsonConfigFileBytes + 64;
    QByteArray bytes;
    const LimitedFile read = ReadLimitedFile(path, kMaxBytes, bytes);
    if (read != LimitedFile::Opened) {
        if (read != LimitedFile::Refused)   // which has its own line
            std::cout << "读取文件失败" << std::endl;
        return std::string();
    }
    // The file is one line of hex; whatever follows its last line break is that line, so a
    // file that ends with a line break holds nothing to decrypt.
    const QByteArray candidate = bytes.mid(bytes.lastIndexOf('\n') + 1);
    // Without a line break lastIndexOf gives -1 and mid(0) takes the whole file. For "AB" and a
    // line break the index is 2, and mid(3) is empty.
    if (candidate.isEmpty())
        return std::string();
    return SM4DecString(key.toStdString(), candidate.toStdString());
}

}  // namespace ebank_ui
