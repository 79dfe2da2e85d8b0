#pragma once
// Tests only: what the update service answers when it offers this client version 3.0, to be
// fetched from link, while the client's own version is still allowed; update type 3 is an
// update the client must take.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

inline QByteArray updateOffer(const QString &link, int updateType = 1)
{
    const QJsonObject current{{"version", 3}, {"link", link}, {"name", "3.0"}, {"description", "新版本"}};
    const QJsonObject result{{"update_type", updateType}, {"current_version", current},
                             {"minimal_version", QJsonObject{{"version", 2}}}};
    return QJsonDocument(QJsonObject{{"code", "000000"}, {"result", result}}).toJson();
}
