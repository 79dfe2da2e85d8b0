/*
 * Finds the MemTotal line in /proc/meminfo text with a multi-line pattern and converts its kB to
 * MiB.
 */
#include "platform/system_info/memory_info.h"

#include "platform/system_info/text_file.h"

#include <QRegularExpression>

namespace system_info {

qint64 totalMemoryMbFromMeminfo(const QString &meminfoText)
{
    static const QRegularExpression line(QStringLiteral("^MemTotal:[ \\t]*(\\d+)[ \\t]*kB[ \\t]*$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(meminfoText);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const qint64 kb = m.captured(1).toLongLong(&ok);
    // The division rounds down: 16314676 kB gives 15932. ok is false when the digits overflow
    // qint64.
    return ok ? kb / 1024 : 0;
}

qint64 totalMemoryMb()
{
    return totalMemoryMbFromMeminfo(readTextFile(QStringLiteral("/proc/meminfo")));
}

}  // namespace system_info
