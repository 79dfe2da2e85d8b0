// Flat JSON objects as ordered key/value pairs, and back.
#include "apps/ebank/services/pubfunc/pubfunc.h"
#include "vennic/common/jsontext.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

void pubFunc::parseJson(const QString &key, const QString &json, QString &value)
{
    // Cleared before parsing, so bad JSON, an array or a missing key leaves an empty string
    // instead of the caller's old one.
    value.clear();
    const QJsonDocument doc = ParseJsonText(json.toUtf8());
    if (doc.isObject())
        value = doc.object().value(key).toString();
}

void pubFunc::vectorJson(const QString &json, QVector<AddJson> &pairs)
{
    QJsonParseError error;
    const QJsonDocument doc = ParseJsonText(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return;
    // Reached only after a clean parse: bad text leaves the caller's pairs untouched.
    pairs.clear();
    const QJsonObject object = doc.object();   // empty for an array
    // QJsonObject iterates in key order, not text order; values that aren't strings become empty.
    for (auto it = object.begin(); it != object.end(); ++it)
        pairs.append({it.key(), it.value().toString()});
}

QString pubFunc::createJson(const QVector<AddJson> &pairs)
{
    QJsonObject object;
    // A repeated key keeps its last value.
    for (const AddJson &pair : pairs)
        object.insert(pair.key, pair.value);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
