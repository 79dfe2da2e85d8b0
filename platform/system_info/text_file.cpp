#include "platform/system_info/text_file.h"

#include <QFile>

namespace system_info {

QString readTextFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Files under /proc report size 0, so read until the end instead of by size.
    return QString::fromUtf8(file.readAll());
}

}  // namespace system_info
