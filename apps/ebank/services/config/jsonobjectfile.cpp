/*
 * Reads a small JSON file within the size limit and returns its object's members; a refused read
 * or any other content gives an empty map.
 */
#include "apps/ebank/services/config/jsonobjectfile.h"

#include "apps/ebank/services/wholefile/limitedfile.h"
#include "vennic/common/jsontext.h"

#include <QJsonObject>

QVariantMap ReadJsonObjectFile(const QString &path)
{
    QByteArray text;
    if (ReadLimitedFile(path, kMaxJsonConfigFileBytes, text) != LimitedFile::Opened)
        return {};
    const QJsonDocument document = ParseJsonText(text);
    return document.isObject() ? document.object().toVariantMap() : QVariantMap();
}
