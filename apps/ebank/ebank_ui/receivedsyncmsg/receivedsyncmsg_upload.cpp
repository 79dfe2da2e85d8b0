// Device information and crash-dump upload: one multipart POST to the bank's assistant
// service, answered to the page when the service has answered or the time limit has passed.
// The token, the client id and the plain value are never written to any log.
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"

#include "apps/ebank/services/config/buildsettings.h"
#include "apps/ebank/services/config/config.h"
#include "apps/ebank/services/pubfunc/pubfunc.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace {

// The statement of the token text up to and including the closing quote of its key.
constexpr int kDescriptionTokenLength = 141;

QString deviceDescription()
{
    const BuildSettings &settings = BuildSettings::instance();
    Config *config = Config::GetInstance();
    const QJsonObject description{
        {QStringLiteral("cid"), settings.uploadClientId()},
        {QStringLiteral("clientversion"), QStringLiteral("1.0.0.0")},
        {QStringLiteral("ifStartup"), config->getItem(QStringLiteral("QuitMode"))},
        {QStringLiteral("ifUpdate"), config->getItem(QStringLiteral("checkUpdate"))},
        {QStringLiteral("os"), pubFunc::GetInstance()->LocalSysInfor()},
        {QStringLiteral("plain"), QString::number(QDateTime::currentMSecsSinceEpoch())},
        {QStringLiteral("token"), settings.uploadTokenText().left(kDescriptionTokenLength)},
        {QStringLiteral("userid"), QStringLiteral("12345678")},
    };
    return QString::fromUtf8(QJsonDocument(description).toJson(QJsonDocument::Indented));
}

QHttpPart textPart(const QString &disposition, const QByteArray &body)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
    part.setBody(body);
    return part;
}

// The form: the marker, the dump (streamed from the open file), the token, the plain value
// and the description, in this order.
QHttpMultiPart *uploadForm(QFile *dump, const QString &description)
{
    const BuildSettings &settings = BuildSettings::instance();
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    form->append(textPart(QStringLiteral("form-data; name=\"dmpfile\""), "1"));

    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data;name=%1;filename=%2;dmpfile=%3")
                       .arg(QStringLiteral("file"), QFileInfo(dump->fileName()).fileName(), QStringLiteral("1")));
    file.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    file.setBodyDevice(dump);
    dump->setParent(form);
    form->append(file);

    form->append(textPart(QStringLiteral("form-data; name=\"token\""), settings.uploadTokenText().toUtf8()));
    form->append(textPart(QStringLiteral("form-data; name=\"plain\""), settings.uploadPlainValue().toUtf8()));
    form->append(textPart(QStringLiteral("form-data; name=\"data\""), description.toUtf8()));
    return form;
}

}  // namespace

void receivedSyncMsg::UploadDeviceInfo(const QList<QVariant> &, QList<QVariant> &result)
{
    const QString description = deviceDescription();
    const QString dumpPath = QCoreApplication::applicationDirPath() + QStringLiteral("/crash/RWMiniLinuxDump.dmp");
    auto *dump = new QFile(dumpPath);
    if (!dump->open(QIODevice::ReadOnly)) {
        delete dump;
        qDebug().noquote() << QStringLiteral("文件") + dumpPath + QStringLiteral("打开失败");
        result << QString(QStringLiteral("文件") + dumpPath + QStringLiteral("打开失败\r\n") + description);
        return;
    }

    // Each upload has a manager of its own, dropped with everything it carried when it ends.
    LateReply later = deferReply();
    auto *manager = new QNetworkAccessManager(this);
    QHttpMultiPart *form = uploadForm(dump, description);
    QNetworkReply *reply = manager->post(QNetworkRequest(QUrl(BuildSettings::instance().crashUploadUrl())), form);
    form->setParent(reply);

    // A cut-short upload is a failure, not the success that an empty error text would say.
    auto timedOut = std::make_shared<bool>(false);
    QTimer::singleShot(waitLimits.uploadMs, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, manager, [manager, reply, timedOut, description, later] {
        if (reply->isOpen())  // an aborted reply has nothing to read
            qDebug().noquote() << "返回参数:" + QString::fromUtf8(reply->readAll());
        QString error;
        if (*timedOut)
            error = QStringLiteral("Operation timed out");
        else if (reply->error() != QNetworkReply::NoError)
            error = reply->errorString();
        if (!error.isEmpty())
            qDebug().noquote() << error;
        manager->deleteLater();
        later({QString(error + QStringLiteral("\r\n") + description)});
    });
}
