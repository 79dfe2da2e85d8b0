#include "apps/ebank/ebank_ui/receivedsyncmsg/sessionstorage.h"

#include "vennic/common/jsontext.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace session_storage {
namespace {

// The storage's object; false (logged) when its text does not parse.
bool parse(const QString &storage, QJsonObject &object)
{
    QJsonParseError error;
    const QJsonDocument doc = ParseJsonText(storage.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug() << "Json格式错误！" << error.error;
        return false;
    }
    object = doc.object();
    return true;
}

QString text(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson());
}

}  // namespace

bool set(QString &storage, const QString &host, const QString &key, const QString &value)
{
    QJsonObject all;
    if (!storage.isEmpty() && !parse(storage, all))
        return false;
    QJsonObject values = all.value(host).toObject();   // a new object unless host holds one
    values.insert(key, value);
    all.insert(host, values);
    storage = text(all);
    return true;
}

QString get(const QString &storage, const QString &host, const QString &key)
{
    if (storage.isEmpty())
        return QString();
    QJsonObject all;
    if (!parse(storage, all))
        return QStringLiteral("内容解析有误");
    return all.value(host).toObject().value(key).toString();
}

void clean(QString &storage, const QString &host)
{
    QJsonObject all;
    if (storage.isEmpty() || !parse(storage, all) || !all.value(host).isObject())
        return;
    all.remove(host);
    storage = text(all);
}

}  // namespace session_storage
