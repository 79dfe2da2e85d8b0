// Settings and configuration commands: the user's settings in the settings file, fixed facts
// of the build, the download folder, start at login and the update check.
//
// Only key names reach the log: values may be tokens or what a page stored.
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"

#include "apps/ebank/ebank_ui/mainwindow/downloadpath.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/folderchooser.h"
#include "apps/ebank/services/config/buildsettings.h"
#include "apps/ebank/services/config/config.h"
#include "apps/ebank/services/config/datapaths.h"
#include "apps/ebank/services/language/language.h"
#include "apps/ebank/services/pubfunc/pubfunc.h"
#include "platform/autostart/autostart.h"

#include <QCoreApplication>
#include <QDebug>
#include <QWidget>

namespace {

// Answers the pages' settings commands: a handler reads its arguments and appends its answer to
// the result list, while the setters append nothing. Values come from the shared Config object,
// from BuildSettings or pubFunc, or are constants. A setter and its getter are tied together only
// by the key text and the stored form, such as "1" and "0", so both must change together. Choosing
// the download folder is the one command here that replies later, after the handler has returned.
Config &settings()
{
    return *Config::GetInstance();
}

}  // namespace

// Appends one empty string, so the page receives a one-element answer and not an empty list.
void receivedSyncMsg::answerEmptyText(const QList<QVariant> &, QList<QVariant> &result)
{
    result << QString();
}

void receivedSyncMsg::setStartup(const QList<QVariant> &args, QList<QVariant> &)
{
    const bool on = args[0].toBool();
    // Enabling registers the path of the executable now running. A failure is only logged; the
    // page is not told.
    const bool done = on ? autostart::enable(QCoreApplication::applicationFilePath()) : autostart::disable();
    if (!done)
        qDebug() << "setStartup: the autostart entry could not be" << (on ? "written" : "removed");
    // The request is what the settings record, whatever the desktop's folder allowed.
    settings().setBool(QStringLiteral("startupMode"), on);
}

// Reads the recorded request and does not look at the autostart entry, so it can answer true
// although writing the entry failed.
void receivedSyncMsg::getStartup(const QList<QVariant> &, QList<QVariant> &result)
{
    result << settings().getBool(QStringLiteral("startupMode"));
}

void receivedSyncMsg::getQuitMode(const QList<QVariant> &, QList<QVariant> &result)
{
    // Text that is empty or no number converts to 0, the same answer as a stored "0".
    result << settings().getItem(QStringLiteral("QuitMode")).toInt();
}

void receivedSyncMsg::setQuitMode(const QList<QVariant> &args, QList<QVariant> &)
{
    // The comparison is with the exact text, so a boolean true and "true" both store "1", while
    // "TRUE" or "1" store "0".
    const bool quit = args[0].toString() == QLatin1String("true");
    settings().setItem(QStringLiteral("QuitMode"), quit ? QStringLiteral("1") : QStringLiteral("0"));
}

void receivedSyncMsg::getLanguage(const QList<QVariant> &, QList<QVariant> &result)
{
    result << settings().getItem(QStringLiteral("language"));
}

void receivedSyncMsg::setLanguage(const QList<QVariant> &args, QList<QVariant> &)
{
    const QString code = args[0].toString();
    settings().setItem(QStringLiteral("language"), code);
    // The language must be switched before the title is translated, or the window would show the
    // title in the previous language.
    Language::setCurrentLanguage(code);
    if (owner)
        owner->setWindowTitle(Language::GetTranslation(QStringLiteral("clientsetting")));
}

// A fixed text, independent of the number getVersion answers; changing one does not change the
// other.
void receivedSyncMsg::getVersionName(const QList<QVariant> &, QList<QVariant> &result)
{
    result << QStringLiteral("1.0.0.0");
}

void receivedSyncMsg::getVersion(const QList<QVariant> &, QList<QVariant> &result)
{
    result << 2;
}

void receivedSyncMsg::setCheckUpdate(const QList<QVariant> &args, QList<QVariant> &)
{
    // toBool is looser than the comparison in setQuitMode: for text, only empty, "0" and "false"
    // in any case count as off.
    settings().setItem(QStringLiteral("checkUpdate"), args[0].toBool() ? QStringLiteral("1") : QStringLiteral("0"));
}

void receivedSyncMsg::getCheckUpdate(const QList<QVariant> &, QList<QVariant> &result)
{
    // Only an exact "1" is on, so an empty value answers false.
    result << (settings().getItem(QStringLiteral("checkUpdate")) == QLatin1String("1"));
}

// Only emits the signal. The reply is empty and carries no outcome of the check.
void receivedSyncMsg::checkUpdate(const QList<QVariant> &, QList<QVariant> &)
{
    emit goToUpdate();
}

// Reads the settings file, whereas getSoftwareKey takes its value from the build settings, so the
// two answers can differ.
void receivedSyncMsg::softwareKey(const QList<QVariant> &, QList<QVariant> &result)
{
    result << settings().getItem(QStringLiteral("softwareKey"));
}

// The login domain a page stored ("loginDomain"), else the e-banking origin the client writes
// at every start ("LoginDomain").
void receivedSyncMsg::getLoginDomain(const QList<QVariant> &, QList<QVariant> &result)
{
    // The two keys differ only in the case of their first letter, so the fallback depends on the
    // store telling them apart.
    const QString stored = settings().getItem(QStringLiteral("loginDomain"));
    result << (stored.isEmpty() ? settings().getItem(QStringLiteral("LoginDomain")) : stored);
}

void receivedSyncMsg::setMasterNoMode(const QList<QVariant> &args, QList<QVariant> &)
{
    // Stored as text, so a page that sets a boolean true reads back "true".
    settings().setItem(QStringLiteral("MasterNoMode"), args[0].toString());
}

void receivedSyncMsg::getMasterNoMode(const QList<QVariant> &, QList<QVariant> &result)
{
    result << settings().getItem(QStringLiteral("MasterNoMode"));
}

void receivedSyncMsg::getDownCertDomain(const QList<QVariant> &, QList<QVariant> &result)
{
    result << settings().getItem(QStringLiteral("DownCertDomain"));
}

void receivedSyncMsg::getInterfaceDomain(const QList<QVariant> &, QList<QVariant> &result)
{
    const QVariantMap appConfig = settings().getAppConfigValues();
    const auto found = appConfig.constFind(QStringLiteral("checkUpdateUrl"));
    // The default applies only when the key is absent; a key present with an empty value is
    // answered as empty.
    result << (found != appConfig.constEnd() ? found->toString() : BuildSettings::instance().defaultInterfaceDomain());
}

void receivedSyncMsg::getAuthToken(const QList<QVariant> &, QList<QVariant> &result)
{
    result << pubFunc::GetInstance()->getAuthToken();
}

void receivedSyncMsg::getSoftwareKey(const QList<QVariant> &, QList<QVariant> &result)
{
    result << BuildSettings::instance().softwareKey();
}

void receivedSyncMsg::getHomePageUrl(const QList<QVariant> &, QList<QVariant> &result)
{
    const QString address = settings().getItem(QStringLiteral("address"));
    // Here an empty stored address also falls back to the build's default, unlike in
    // getInterfaceDomain.
    result << (address.isEmpty() ? BuildSettings::instance().checkNetBankUrlPre() : address);
}

void receivedSyncMsg::getGMSSLFlag(const QList<QVariant> &, QList<QVariant> &result)
{
    // This is text, not a boolean: in a page's script a non-empty string counts as true, so it has
    // to be compared with "false".
    result << QStringLiteral("false");
}

void receivedSyncMsg::selectDownloadPath(const QList<QVariant> &, QList<QVariant> &)
{
    // The page's promise waits for the user's answer; the main thread does not.
    const LateReply later = deferReply();
    // The callback holds its own copy of the reply handle, because it may run after this method
    // has returned.
    ebank_ui::ChooseFolder(QStringLiteral("选择目录"), DataPaths::homeFolder(), [later](const QString &folder) {
        // An empty folder means the user cancelled; the stored path is then left as it was.
        if (folder.isEmpty()) {
            qDebug().noquote() << QStringLiteral("用户取消了选择目录。");
        } else {
            qDebug().noquote() << QStringLiteral("选定的目录路径:") << folder;
            settings().setItem(QStringLiteral("downloadPath"), folder);
        }
        // Runs on both paths, so a cancelled choice still answers the page, with an empty text.
        later({folder});
    });
}

void receivedSyncMsg::getDownloadPath(const QList<QVariant> &, QList<QVariant> &result)
{
    // The stored choice goes through DownloadFolder even when it is empty; the raw setting is not
    // what the page is given.
    result << ebank_ui::DownloadFolder(settings().getItem(QStringLiteral("downloadPath")));
}
