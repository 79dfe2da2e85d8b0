// The main window's version policy and update query, the dialogs their answers open, the update
// package window and the settings dialog's update request.
#include "apps/ebank/ebank_ui/mainwindow/ebankviewimpl.h"

#include "apps/ebank/ebank_ui/mainwindow/ebankviewimplprivate.h"
#include "apps/ebank/ebank_ui/mainwindow/updatequery.h"
#include "apps/ebank/ebank_ui/mainwindow/urlopener.h"
#include "apps/ebank/ebank_ui/updatedialogs/updatepkgdownloadwindow.h"
#include "apps/ebank/ebank_ui/updatedialogs/updatetips.h"
#include "apps/ebank/ebank_ui/updatedialogs/versiondisabled.h"
#include "apps/ebank/services/config/buildsettings.h"
#include "apps/ebank/services/config/config.h"
#include "apps/ebank/services/pubfunc/pubfunc.h"
#include "apps/ebank/services/pubfunc/tagtimelineinfo.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace {

// Shown when the service offers no usable update: its button leads to the download page. The text
// below it goes with an offered package, which its button downloads.
const QString kVersionUnusable = QStringLiteral("当前客户端版本已不可使用，请您重新下载安装我行网银新版客户端。");
const QString kVersionMustUpgrade = QStringLiteral("当前客户端版本已不可使用，请进行升级。");

// The native preference that says whether this client version may still be used.
QString versionPreferenceKey()
{
    // The key is the version number itself, so a different client version reads an entry of its
    // own and does not inherit this one's ban.
    return QString::number(ebank_ui::kClientVersionNumber);
}

bool versionAllowed()
{
    // The default is true: until a policy answer has been stored, the version counts as allowed.
    return pubFunc::GetInstance()->getSettingsValue(versionPreferenceKey(), true).toBool();
}

QString localeSetting()
{
    return Config::GetInstance()->getItem(QStringLiteral("Locale"));
}

// Puts the offered link on the time line. The status has to be filled in before SetTimeLineInfo()
// takes the record.
void recordUpdateLink(const QString &link)
{
    pubFunc *pub = pubFunc::GetInstance();
    tagTimeLineInfo record = pub->StartTimeLineRecord("Version Update", "new version download url");
    record.statusInfo = link.toStdString();
    pub->SetTimeLineInfo(record);
    pub->SetTimeLineInfoFinal();
}

}  // namespace

UpdateTips *EBankViewImpl::updateOffer() const
{
    // Null before the first offer and again once cancelUpdateSlots() has dismissed it, so callers
    // must check.
    return d->m_updateTips.data();
}

VersionDisabled *EBankViewImpl::versionDisabledNotice() const
{
    return d->m_versionDisabled.data();
}

UpdatePkgDownloadWindow *EBankViewImpl::updateDownloadWindow() const
{
    return d->m_updatePkgDownloadWindow.data();
}

// First step of a chain: the policy answer is stored, and then its handler starts the update
// query. The order matters, because what an update answer leads to depends on the stored policy.
void EBankViewImpl::queryVersionDisabled()
{
    QNetworkAccessManager *manager = ebank_ui::TaskManager(m_versionDisabledManager, this);
    const ebank_ui::UpdateServiceSources sources = ebank_ui::UpdateServiceSources::fromConfig();
    // The address carries the application key: it is not logged.
    qDebug().noquote() << QStringLiteral("获取版本禁用请求 : ");
    connect(manager, &QNetworkAccessManager::finished, this, &EBankViewImpl::onHttpVersionDisabledFinished);
    ebank_ui::FreeWhenFinished(
        manager->get(ebank_ui::ServiceRequest(ebank_ui::VersionPolicyUrl(sources), sources.timeoutMs)));
}

void EBankViewImpl::onHttpVersionDisabledFinished(QNetworkReply *reply)
{
    const QByteArray body = ebank_ui::AnswerOf(reply);
    qDebug().noquote() << QStringLiteral("获取版本禁用全部响应:") << QString::fromUtf8(body);
    // An HTTP error, a timeout or a body that is not JSON arrives here as an empty object, and
    // VersionAllowedByPolicy() allows the version for it.
    const QJsonObject answer = ebank_ui::AnswerObject(body);
    if (answer.isEmpty())
        qDebug().noquote() << QStringLiteral("根对象为空！");
    // A failed query leaves the version allowed: the client never locks its user out on its own.
    pubFunc::GetInstance()->setSettingsValue(versionPreferenceKey(), ebank_ui::VersionAllowedByPolicy(answer));
    // Just the stored text "0" turns the automatic check off; a setting that was never written
    // leaves it on.
    if (Config::GetInstance()->getItem(QStringLiteral("autoCheckUpdate")) != QLatin1String("0"))
        queryVersionUpdate();
}

// Reached in two ways: from the policy answer at start-up, and by name from the settings dialog's
// startUpdate signal. Renaming it would break the second without a compile error.
void EBankViewImpl::queryVersionUpdate()
{
    QNetworkAccessManager *manager = ebank_ui::TaskManager(m_updateManager, this);
    const ebank_ui::UpdateServiceSources sources = ebank_ui::UpdateServiceSources::fromConfig();
    const QUrl url = ebank_ui::VersionUpdateUrl(sources, QDateTime::currentSecsSinceEpoch(),
                                                pubFunc::GetInstance()->getUUID());
    // Prints the label without the address, since this address carries the application key too.
    qDebug().noquote() << QStringLiteral("版本更新请求地址：");
    connect(manager, &QNetworkAccessManager::finished, this, &EBankViewImpl::onUpdateVersionFinished);
    ebank_ui::FreeWhenFinished(manager->get(ebank_ui::ServiceRequest(url, sources.timeoutMs)));
}

void EBankViewImpl::onUpdateVersionFinished(QNetworkReply *reply)
{
    const QJsonObject answer = ebank_ui::AnswerObject(ebank_ui::AnswerOf(reply));
    qDebug().noquote() << QStringLiteral("获取版本更新响应")
                       << QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Indented));
    // Three ways out: nothing to do, a test whether this version is disabled, or an offered
    // version. Just the last one goes past the switch.
    const ebank_ui::UpdateDecision decision = ebank_ui::DecideUpdate(answer);
    switch (decision.kind) {
    case ebank_ui::UpdateDecision::Nothing:
        return;
    case ebank_ui::UpdateDecision::DisabledTest:
        versionDisabledTest(kVersionUnusable, &EBankViewImpl::openDownLoadClientPageInChrome);
        return;
    case ebank_ui::UpdateDecision::Offer:
        break;
    }

    // Kept because the download starts later, from a button, and startDownloadNewVersion() reads
    // the link from here.
    m_updateUrl = decision.link;
    recordUpdateLink(decision.link);
    // A disabled version gets the must-upgrade notice in place of the optional offer. Both lead to
    // the same download.
    if (!versionAllowed()) {
        openVersionDisabled(kVersionMustUpgrade, &EBankViewImpl::startDownloadNewVersion);
        return;
    }
    auto *offer = new UpdateTips(nullptr, decision.name, decision.description, localeSetting());
    d->m_updateTips = offer;
    offer->m_updateType = decision.updateType;
    offer->updateUI();
    offer->resize(480, 320);
    offer->show();
    qDebug().noquote() << "update offer shown";
    // A window of its own; it goes with the main window at the latest.
    connect(this, &QObject::destroyed, offer, &QObject::deleteLater);
    connect(offer, &UpdateTips::startDownload, this, &EBankViewImpl::startDownloadNewVersion);
    connect(offer, &UpdateTips::cancelUpdate, this, &EBankViewImpl::cancelUpdateSlots);
    connect(offer, &UpdateTips::closeApplication, this, [this, offer] { closeInsteadOf(offer); });
}

void EBankViewImpl::versionDisabledTest(const QString &text, void (EBankViewImpl::*confirm)())
{
    // With an allowed version and no update to offer, the user sees nothing at all.
    if (versionAllowed())
        return;
    openVersionDisabled(text, confirm);
}

// The caller chooses what the confirm button does: open the download page or download the offered
// package.
void EBankViewImpl::openVersionDisabled(const QString &text, void (EBankViewImpl::*confirm)())
{
    auto *notice = new VersionDisabled(nullptr, text, localeSetting());
    d->m_versionDisabled = notice;
    // setParent() hides a widget and gives it the new window flags, so it has to come before
    // show(). From here on the main window owns the notice.
    notice->setParent(this, Qt::SplashScreen | Qt::WindowStaysOnTopHint);
    notice->resize(400, 160);
    // Modality has no effect on a window that is already visible, so it too is set before show().
    notice->setModal(true);
    notice->show();
    qDebug().noquote() << "version-disabled notice shown";
    connect(notice, &VersionDisabled::versionDisabledClick, this, confirm);
    connect(notice, &VersionDisabled::versionDisabledCancel, this, [this, notice] { closeInsteadOf(notice); });
}

void EBankViewImpl::openDownLoadClientPageInChrome()
{
    ebank_ui::OpenUrl(QUrl(BuildSettings::instance().clientDownloadPage()));
    // After opening the page the client asks to quit in the notice's place. If the user declines,
    // the notice comes back.
    closeInsteadOf(d->m_versionDisabled.data());
}

void EBankViewImpl::cancelUpdateSlots()
{
    qDebug().noquote() << "Into the cancelUpdateSlots";
    show();
    if (UpdateTips *offer = d->m_updateTips.data()) {
        offer->reject();
        // The offer is still inside its own signal.
        offer->deleteLater();
        // Forgotten at once, so updateOffer() gives null even before the deferred deletion has
        // run.
        d->m_updateTips.clear();
    }
}

// Confirm action of both the offer and the must-upgrade notice. Everything the window needs is set
// before download() is called at the end.
void EBankViewImpl::startDownloadNewVersion()
{
    const QString localeText = localeSetting();
    qDebug().noquote() << "Into the startDownloadNewVersion";
    auto *window = new UpdatePkgDownloadWindow(this, localeText);
    d->m_updatePkgDownloadWindow = window;
    qDebug().noquote() << "startDownloadNewVersion updateUrl :" << m_updateUrl;
    const ebank_ui::UpdateServiceSources sources = ebank_ui::UpdateServiceSources::fromConfig();
    window->setDownloadUrl(m_updateUrl);
    window->setServiceUrl(QUrl(sources.updateBase));
    // The permitted package hosts and the size limit come from the build settings, not from the
    // service's answer that supplied the link.
    window->setPackageHosts(BuildSettings::instance().updatePackageHosts());
    window->setMaxBytes(BuildSettings::instance().updatePackageMaxBytes());
    window->setTimeoutMs(sources.timeoutMs);
    // Started from the version-disabled notice: a download that fails leaves this version as
    // unusable as before, so the notice comes back.
    if (QPointer<VersionDisabled> notice = d->m_versionDisabled) {
        // The notice is held by a QPointer because it may be destroyed before the download ends;
        // the handler then does nothing.
        window->setWhenFailed([notice] {
            if (notice) {
                notice->show();
                notice->raise();
            }
        });
    }
    // As with the notice, the new parent and flags hide the window, so show() follows.
    window->setParent(this, Qt::SplashScreen | Qt::WindowStaysOnTopHint);
    window->resize(480, 320);
    window->show();
    window->download();
}

void EBankViewImpl::linkSettingsDialogUpdate(vennic::WindowHandle handle)
{
    // A cross-cast: BrowserView is no QObject, but the dialog window is both. It gives null when
    // no dialog is open for the handle. The unique connection below keeps a dialog linked twice
    // from sending two queries.
    auto *dialog = dynamic_cast<QObject *>(existingDialog(handle));
    if (!dialog)
        return;
    // By name: the dialog window's class lives in a library this one does not link.
    connect(dialog, SIGNAL(startUpdate()), this, SLOT(queryVersionUpdate()), Qt::UniqueConnection);
}
