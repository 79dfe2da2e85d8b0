#include "apps/ebank/services/config/jsonobjectfile.h"

#include "vennic/common/jsontext.h"

#include <QDebug>
#include <QFile>
#include <QJsonObject>

QVariantMap ReadJsonObjectFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Read by length rather than trusting the size, which a pipe or a file under /proc does not give.
    const QByteArray text = file.read(kMaxJsonConfigFileBytes + 1);
    if (text.size() > kMaxJsonConfigFileBytes) {
        qDebug() << "configuration file over" << kMaxJsonConfigFileBytes << "bytes, not read:" << path;
        return {};
    }
    const QJsonDocument document = ParseJsonText(text);
    return document.isObject() ? document.object().toVariantMap() : QVariantMap();
}
