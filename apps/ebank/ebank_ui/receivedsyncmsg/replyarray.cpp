#include "apps/ebank/ebank_ui/receivedsyncmsg/replyarray.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

namespace ebank_ui {

std::wstring ReplyArrayText(const QList<QVariant> &values)
{
    const QByteArray text = QJsonDocument(QJsonArray::fromVariantList(values)).toJson(QJsonDocument::Indented);
    return QString::fromUtf8(text).toStdWString();
}

bool ParseCommandArguments(const std::wstring &argsJson, QList<QVariant> &args)
{
    const QString text = QString::fromStdWString(argsJson);
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray()) {
        qDebug() << "QCefWebView::onProcessMessageReceived: parse json failed" << text;
        return false;
    }
    args = document.array().toVariantList();
    return true;
}

}  // namespace ebank_ui
