/*
 * Parses os-release text line by line, unquotes the value of the wanted key and derives a version
 * and a display name from it. osVersion and osName each read the file again; nothing is cached.
 */
#include "platform/system_info/os_release.h"

#include "platform/system_info/text_file.h"

#include <QFileInfo>
#include <QStringList>

namespace system_info {
namespace {

QString unquote(const QString &raw)
{
    const QString v = raw.trimmed();
    // The size check stops a single quote character from serving as both ends. Backslashes inside
    // single quotes stay as they are.
    if (v.size() >= 2 && v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))
        return v.mid(1, v.size() - 2);
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) {
        QString out;
        const QString inner = v.mid(1, v.size() - 2);
        for (int i = 0; i < inner.size(); ++i) {
            // Drops the backslash and copies the character after it: 1.\"2 becomes 1."2. A
            // backslash at the very end is kept.
            if (inner.at(i) == QLatin1Char('\\') && i + 1 < inner.size())
                ++i;
            out += inner.at(i);
        }
        return out;
    }
    return v;
}

QString osReleaseText()
{
    const QString primary = QStringLiteral("/etc/os-release");
    const QString path = QFileInfo::exists(primary) ? primary : QStringLiteral("/usr/lib/os-release");
    return readTextFile(path);
}

}  // namespace

QString osReleaseValue(const QString &osReleaseText, const QString &key)
{
    const QStringList lines = osReleaseText.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" or with nothing before it. The first line with exactly this key
        // wins.
        if (eq <= 0 || line.left(eq) != key)
            continue;
        return unquote(line.mid(eq + 1));
    }
    return QString();
}

QString osVersionFromOsRelease(const QString &osReleaseText)
{
    return osReleaseValue(osReleaseText, QStringLiteral("VERSION_ID"));
}

QString osNameFromOsRelease(const QString &osReleaseText)
{
    const QString pretty = osReleaseValue(osReleaseText, QStringLiteral("PRETTY_NAME"));
    if (!pretty.isEmpty())
        return pretty;
    // Trimming removes the blank left over when one part is missing; with both missing the result
    // is empty and "Linux" is used.
    const QString name = QString(osReleaseValue(osReleaseText, QStringLiteral("NAME")) + QLatin1Char(' ')
                                 + osVersionFromOsRelease(osReleaseText))
                             .trimmed();
    return name.isEmpty() ? QStringLiteral("Linux") : name;
}

QString osVersion()
{
    return osVersionFromOsRelease(osReleaseText());
}

QString osName()
{
    return osNameFromOsRelease(osReleaseText());
}

}  // namespace system_info
