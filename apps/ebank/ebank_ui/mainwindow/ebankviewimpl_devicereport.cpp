// The main window's device report and the password-input plug-in start.
#include "apps/ebank/ebank_ui/mainwindow/ebankviewimpl.h"

#include "apps/ebank/ebank_ui/mainwindow/devicereport.h"
#include "apps/ebank/ebank_ui/mainwindow/passwordplugin.h"
#include "apps/ebank/ebank_ui/mainwindow/updatequery.h"
#include "apps/ebank/services/config/buildsettings.h"

#include <QDebug>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>

// Whether a start is needed is decided in the helper; nothing is reported back here.
void EBankViewImpl::startPasswordPlugin()
{
    const BuildSettings &settings = BuildSettings::instance();
    ebank_ui::StartPasswordPluginIfNeeded(settings.passwordPluginProcessName(),
                                          settings.passwordPluginStartCommand());
}

// Returns once the request is posted; the answer reaches onHttpLoginDataFinished later, through
// the event loop.
void EBankViewImpl::UploadDeviceInfo()
{
    QNetworkAccessManager *manager = ebank_ui::TaskManager(m_deviceReportManager, this);
    const ebank_ui::UpdateServiceSources sources = ebank_ui::UpdateServiceSources::fromConfig();
    // The name is appended as is, so policyBase must end in a slash: "x/policy" would give
    // "x/policyreport-device".
    const QNetworkRequest request =
        ebank_ui::ServiceRequest(QUrl(sources.policyBase + QStringLiteral("report-device")), sources.timeoutMs);
    const QByteArray body = QJsonDocument(ebank_ui::DeviceReport(sources)).toJson(QJsonDocument::Indented);
    connect(manager, &QNetworkAccessManager::finished, this, &EBankViewImpl::onHttpLoginDataFinished);
    // Qt leaves deleting the reply to the caller of post(), so it is handed over here and the
    // handler must not delete it.
    ebank_ui::FreeWhenFinished(manager->post(request, body));
}

void EBankViewImpl::onHttpLoginDataFinished(QNetworkReply *reply)
{
    // Neither the answer nor the token goes to the log.
    qDebug().noquote() << QStringLiteral("上报设备请求响应:");
    // A failed report stops here, so this handler leaves the stored token untouched.
    if (!ebank_ui::Succeeded(reply))
        return;
    ebank_ui::StoreAuthToken(ebank_ui::TokenOfReportAnswer(reply->readAll()));
}
