#include "apps/ebank/ebank_ui/receivedsyncmsg/replyarray.h"

#include "vennic/common/jsontext.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <json/json.h>

#include <cmath>

namespace ebank_ui {

namespace {

// A number as Qt's JSON gives it: a whole number within 64 bits as qlonglong, any other as
// double.
QVariant numberOf(const Json::Value &value)
{
    if (value.isInt64())
        return QVariant(qlonglong(value.asInt64()));
    const double number = value.asDouble();
    if (std::trunc(number) == number && number >= -9223372036854775808.0 && number < 9223372036854775808.0)
        return QVariant(qlonglong(number));
    return QVariant(number);
}

QVariant variantOf(const Json::Value &value)
{
    switch (value.type()) {
    case Json::nullValue: return QVariant::fromValue(nullptr);
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue: return numberOf(value);
    case Json::stringValue: return QString::fromStdString(value.asString());
    case Json::booleanValue: return value.asBool();
    case Json::arrayValue: {
        QVariantList list;
        for (const Json::Value &element : value)
            list.append(variantOf(element));
        return list;
    }
    case Json::objectValue: {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.name()), variantOf(*it));
        return map;
    }
    }
    return QVariant();
}

}  // namespace

std::wstring ReplyArrayText(const QList<QVariant> &values)
{
    const QByteArray text = QJsonDocument(QJsonArray::fromVariantList(values)).toJson(QJsonDocument::Indented);
    return QString::fromUtf8(text).toStdWString();
}

bool ParseCommandArguments(const std::wstring &argsJson, QList<QVariant> &args)
{
    // Page text is parsed with jsoncpp: Qt 5.15's parser leaks a little on every document
    // that repeats a key whose earlier value is an object, and a page may send such text at will.
    const std::string text = QString::fromStdWString(argsJson).toStdString();
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["rejectDupKeys"] = false;   // the later value wins, as with Qt
    Json::Value root;
    if (!ReadJsonValue(builder, text, root) || !root.isArray()) {
        // The length only: the arguments may carry anything a page sends, secrets included.
        qDebug() << "QCefWebView::onProcessMessageReceived: parse json failed," << text.size() << "bytes";
        return false;
    }
    args = variantOf(root).toList();
    return true;
}

}  // namespace ebank_ui
