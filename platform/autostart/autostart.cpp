#include "platform/autostart/autostart.h"

#include "platform/system_info/home_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace autostart {

namespace {

// The entry keeps the launch agent's name, so an administrator finds it under the same name.
const char kEntryName[] = "com.halvor.velmora-launch.desktop";

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// The path as one quoted argument of an Exec line: inside double quotes '"', '`', '$' and
// '\' take a backslash; the value's own escaping then doubles every backslash, and '%'
// (a field code) is doubled.
QString execArgument(const QString &path)
{
    QString quoted;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return quoted;
}

}  // namespace

QString autostartFolder()
{
    const QString configHome = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (!configHome.isEmpty() && QDir::isAbsolutePath(configHome))
        return QDir::cleanPath(configHome) + QStringLiteral("/autostart");
    return system_info::homeFolder() + QStringLiteral("/.config/autostart");
}

QString entryFilePath()
{
    return autostartFolder() + QLatin1Char('/') + QLatin1String(kEntryName);
}

QByteArray entryText(const QString &executable)
{
    if (executable.isEmpty() || !QDir::isAbsolutePath(executable) || hasControlCharacter(executable))
        return QByteArray();
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Dorvan\n"
                                        "Exec=%1\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(execArgument(executable));
    return text.toUtf8();
}

bool enable(const QString &executable)
{
    const QByteArray text = entryText(executable);
    if (text.isEmpty() || !QDir().mkpath(autostartFolder()))
        return false;
    QSaveFile file(entryFilePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // commit() may report success after a failed flush on a full disk: check both first.
    if (file.write(text) != text.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool disable()
{
    const QString path = entryFilePath();
    return !QFileInfo::exists(path) || QFile::remove(path);
}

}  // namespace autostart
