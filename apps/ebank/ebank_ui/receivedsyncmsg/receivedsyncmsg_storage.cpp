// Client storage commands: the settings file (any key of its group, the download folder apart),
// a persistent encrypted store per host (a file in the cache folder) and this window's session
// storage per host. Hosts are the page's own text, not derived from its address. Only keys and
// hosts are ever logged.
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"

#include "apps/ebank/ebank_ui/receivedsyncmsg/hoststore.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/sessionstorage.h"
#include "apps/ebank/services/config/buildsettings.h"
#include "apps/ebank/services/config/config.h"
#include "apps/ebank/services/config/datapaths.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace {

// g_keyHostFile, the key of the per-host stores.
std::string storeKey()
{
    return BuildSettings::instance().keyHostFile().toStdString();
}

// The host's store file; "" (logged) for a host that could name another file.
QString storeFile(const QString &host)
{
    const QString path = DataPaths::hostStoreFile(host);
    if (path.isEmpty() && !host.isEmpty())
        qDebug() << "store host refused:" << host;
    return path;
}

// Keys a page may not store: the download folder changes only through the folder chooser, as a
// folder a page chose would put downloads where the desktop runs files.
const char *const kRefusedKeys[] = {"downloadPath"};

// Rolled log files kept: the logger keeps that many files of 200 KiB, so a year's worth at most.
constexpr int kMaxKeptLogs = 365;

// One key of the settings group: the settings file reads "/" as a group separator and drops it
// at either end, so "/downloadPath" would be "downloadPath" and "" the group itself.
bool isRefusedKey(const QString &key)
{
    if (key.isEmpty() || key.contains(QLatin1Char('/')))
        return true;
    return std::any_of(std::begin(kRefusedKeys), std::end(kRefusedKeys),
                       [&](const char *name) { return key == QLatin1String(name); });
}

// "logsSaveDays" is read as a count at the next start: only plain decimal digits within range.
bool isAcceptedValue(const QString &key, const QString &value)
{
    if (key != QLatin1String("logsSaveDays"))
        return true;
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
    return digits.match(value).hasMatch() && value.toInt() <= kMaxKeptLogs;
}

}  // namespace

void receivedSyncMsg::storeConfig(const QList<QVariant> &args, QList<QVariant> &result)
{
    const QString key = args.at(0).toString();
    const QString value = args.at(1).toString();
    // Quoted: the key is the page's text and must not make lines of its own in the log.
    if (isRefusedKey(key)) {
        qDebug() << "storeConfig refused for the key" << key;
        result << false;
        return;
    }
    if (!isAcceptedValue(key, value)) {
        qDebug() << "storeConfig refused the value for the key" << key;
        result << false;
        return;
    }
    Config::GetInstance()->setItem(key, value);
    result << true;
}

void receivedSyncMsg::getConfig(const QList<QVariant> &args, QList<QVariant> &result)
{
    result << Config::GetInstance()->getItem(args.at(0).toString());
}

void receivedSyncMsg::setClientLocalStorage(const QList<QVariant> &args, QList<QVariant> &)
{
    const QString key = args.at(1).toString();
    const QString path = storeFile(args.at(0).toString());
    if (path.isEmpty() || key.isEmpty())
        return;
    StoreConfigByFile(path, key, args.at(2).toString(), storeKey());
}

void receivedSyncMsg::getClientLocalStorage(const QList<QVariant> &args, QList<QVariant> &result)
{
    const QString path = storeFile(args.at(0).toString());
    result << (path.isEmpty() ? QString() : GetConfigByFile(path, args.at(1).toString(), storeKey()));
}

void receivedSyncMsg::cleanClientLocalStorage(const QList<QVariant> &args, QList<QVariant> &result)
{
    const QString path = storeFile(args.at(0).toString());
    const bool removed = !path.isEmpty() && QFileInfo(path).isFile() && QFile::remove(path);
    result << (removed ? 1 : 0);
}

void receivedSyncMsg::setClientSessionStorage(const QList<QVariant> &args, QList<QVariant> &)
{
    session_storage::set(sessionStorage, args.at(0).toString(), args.at(1).toString(), args.at(2).toString());
}

void receivedSyncMsg::getClientSessionStorage(const QList<QVariant> &args, QList<QVariant> &result)
{
    result << session_storage::get(sessionStorage, args.at(0).toString(), args.at(1).toString());
}

void receivedSyncMsg::cleanClientSessionStorage(const QList<QVariant> &args, QList<QVariant> &result)
{
    session_storage::clean(sessionStorage, args.at(0).toString());
    result << 0;
}
