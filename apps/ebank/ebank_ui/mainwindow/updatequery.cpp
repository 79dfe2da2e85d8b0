#include "apps/ebank/ebank_ui/mainwindow/updatequery.h"

#include "apps/ebank/services/config/buildsettings.h"
#include "apps/ebank/services/config/config.h"
#include "vennic/common/jsontext.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QVariant>

namespace ebank_ui {

namespace {

QString configText(const QVariantMap &config, const char *key, const QString &fallback)
{
    const QVariant value = config.value(QLatin1String(key));
    return value.isValid() ? value.toString() : fallback;
}

QString clientVersionText()
{
    return QString::number(kClientVersionNumber);
}

}  // namespace

UpdateServiceSources UpdateServiceSources::fromConfig()
{
    const BuildSettings &settings = BuildSettings::instance();
    const QVariantMap config = Config::GetInstance()->getAppConfigValues();
    UpdateServiceSources sources;
    sources.applicationKey = configText(config, "software_key", settings.softwareKey());
    sources.policyBase = configText(config, "urlprefix", settings.defaultInterfaceDomain());
    sources.updateBase = configText(config, "checkUpdateUrl", settings.defaultInterfaceDomain());
    sources.timeoutMs = settings.updateRequestTimeoutMs();
    return sources;
}

QUrl VersionPolicyUrl(const UpdateServiceSources &sources)
{
    return QUrl(sources.policyBase + QStringLiteral("software-versions?softwareKey=") + sources.applicationKey +
                QStringLiteral("&version=") + clientVersionText());
}

QString UpdateSign(qint64 timestamp, const QString &applicationKey, const QString &uuid)
{
    const QByteArray text = (QString::number(timestamp) + applicationKey + uuid).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

QUrl VersionUpdateUrl(const UpdateServiceSources &sources, qint64 timestamp, const QString &uuid)
{
    return QUrl(sources.updateBase + QStringLiteral("software-updates/latest?timestamp=") +
                QString::number(timestamp) + QStringLiteral("&uuid=") + uuid + QStringLiteral("&sign=") +
                UpdateSign(timestamp, sources.applicationKey, uuid) + QStringLiteral("&softwareKey=") +
                sources.applicationKey + QStringLiteral("&ver=") + clientVersionText());
}

QNetworkRequest ServiceRequest(const QUrl &url, int timeoutMs)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(timeoutMs);
    return request;
}

bool Succeeded(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        qDebug().noquote() << "update service request failed:" << reply->error() << status;
        return false;
    }
    return true;
}

QByteArray AnswerOf(QNetworkReply *reply)
{
    return Succeeded(reply) ? reply->readAll() : QByteArray();
}

QNetworkAccessManager *TaskManager(QNetworkAccessManager *&manager, QObject *owner)
{
    if (manager)
        manager->disconnect();
    else
        manager = new QNetworkAccessManager(owner);
    return manager;
}

void FreeWhenFinished(QNetworkReply *reply)
{
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

QJsonObject AnswerObject(const QByteArray &body)
{
    return ParseJsonText(body).object();
}

bool VersionAllowedByPolicy(const QJsonObject &answer)
{
    bool allowed = true;
    for (const QJsonValue &entry : answer.value(QStringLiteral("result")).toArray()) {
        if (!entry.isObject())
            continue;
        const int status = entry.toObject().value(QStringLiteral("status")).toInt();
        qDebug().noquote() << QStringLiteral("获取版本禁用响应 status:") << status;
        if (status == 0)
            allowed = false;
    }
    return allowed;
}

UpdateDecision DecideUpdate(const QJsonObject &answer)
{
    UpdateDecision decision;
    if (answer.value(QStringLiteral("code")).toString() != QLatin1String("000000"))
        return decision;
    const QJsonValue resultValue = answer.value(QStringLiteral("result"));
    if (!resultValue.isObject()) {
        decision.kind = UpdateDecision::Nothing;
        return decision;
    }
    const QJsonObject result = resultValue.toObject();
    const QJsonObject current = result.value(QStringLiteral("current_version")).toObject();
    decision.updateType = result.value(QStringLiteral("update_type")).toInt();
    decision.newestVersion = current.value(QStringLiteral("version")).toInt();
    decision.minimalVersion =
        result.value(QStringLiteral("minimal_version")).toObject().value(QStringLiteral("version")).toInt();
    qDebug().noquote() << QStringLiteral("客户端当前版本:") << kClientVersionNumber;
    qDebug().noquote() << QStringLiteral("升级到的最新版本:") << decision.newestVersion;
    qDebug().noquote() << QStringLiteral("升级有效最小版本:") << decision.minimalVersion;

    // No newer version, or this one is below the minimal version: no offer.
    if (decision.minimalVersion > kClientVersionNumber || decision.newestVersion <= kClientVersionNumber)
        return decision;
    decision.kind = UpdateDecision::Offer;
    decision.link = current.value(QStringLiteral("link")).toString();
    decision.name = current.value(QStringLiteral("name")).toString();
    decision.description = current.value(QStringLiteral("description")).toString();
    return decision;
}

}  // namespace ebank_ui
