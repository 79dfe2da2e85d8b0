#include "apps/ebank/ebank_ui/mainwindow/devicereport.h"

#include "apps/ebank/ebank_ui/mainwindow/updatequery.h"
#include "apps/ebank/services/config/config.h"
#include "apps/ebank/services/config/datapaths.h"
#include "apps/ebank/services/pubfunc/pubfunc.h"
#include "platform/ownerfiles/ownerfiles.h"
#include "vennic/common/jsontext.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QVariant>

namespace ebank_ui {

namespace {

// "macOS " and the system's version with the line end its version tool prints; "macOS " alone
// when the version is unknown. The service keys on this label.
QString systemLabel()
{
    const QString label = pubFunc::GetInstance()->getSystemVersion();
    return label.size() > 6 ? label + QLatin1Char('\n') : label;
}

}  // namespace

QJsonObject DeviceReport(const UpdateServiceSources &sources)
{
    pubFunc *pub = pubFunc::GetInstance();
    const QVariant version = Config::GetInstance()->getAppConfigValues().value(QStringLiteral("version"));
    QJsonObject report;
    report.insert(QStringLiteral("brand"), QStringLiteral("apple mac."));
    report.insert(QStringLiteral("clientVersion"), version.isValid() ? version.toString() : QStringLiteral("1.0.0.0"));
    report.insert(QStringLiteral("cpuId"), pub->getCPUID());
    report.insert(QStringLiteral("cpuMode"), pub->LocalCPUInfor());
    report.insert(QStringLiteral("deviceName"), pub->localmachineName());
    report.insert(QStringLiteral("diskSerial"), pub->LocalDiskSerial());
    report.insert(QStringLiteral("diskStorage"), QStringLiteral("--"));
    report.insert(QStringLiteral("ipAddress"), pub->localIp());
    report.insert(QStringLiteral("mac"), pub->LocalMac());
    report.insert(QStringLiteral("memoryMode"), pub->GetSysMemory());
    report.insert(QStringLiteral("softwareKey"), sources.applicationKey);
    report.insert(QStringLiteral("system"), systemLabel());
    report.insert(QStringLiteral("systemUser"), QString::fromUtf8(qgetenv("USER")));
    report.insert(QStringLiteral("title"), QStringLiteral("网银客户端"));
    report.insert(QStringLiteral("uuid"), pub->getUUID());
    return report;
}

QString TokenOfReportAnswer(const QByteArray &body)
{
    return ParseJsonText(body)
        .object()
        .value(QStringLiteral("result"))
        .toObject()
        .value(QStringLiteral("token"))
        .toString();
}

void StoreAuthToken(const QString &token)
{
    // Before the write, so the token never lies in a file others can read; the settings file
    // keeps the permissions of the one it replaces.
    const QString path = DataPaths::settingsFile();
    ownerfiles::RestrictFile(path);
    Config::GetInstance()->setItem(QStringLiteral("AuthToken"), token);
    if (!ownerfiles::RestrictFile(path))
        qDebug() << "profile.ini: owner-only access could not be set";
    qDebug().noquote() << QStringLiteral("上报设备请求响应 token:") << (token.isEmpty() ? "empty" : "stored");
}

}  // namespace ebank_ui
