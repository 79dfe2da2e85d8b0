/*
 * Trims the text of /etc/machine-id and checks it against a pattern, so an unreadable file and a
 * placeholder both give the empty text.
 */
#include "platform/system_info/machine_id.h"

#include "platform/system_info/text_file.h"

#include <QRegularExpression>

namespace system_info {

QString machineIdFromText(const QString &machineIdText)
{
    static const QRegularExpression id(QStringLiteral("^[0-9a-f]{32}$"));
    const QString value = machineIdText.trimmed();
    return id.match(value).hasMatch() ? value : QString();
}

QString machineId()
{
    return machineIdFromText(readTextFile(QStringLiteral("/etc/machine-id")));
}

}  // namespace system_info
