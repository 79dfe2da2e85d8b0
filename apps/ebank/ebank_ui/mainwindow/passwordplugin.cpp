#include "apps/ebank/ebank_ui/mainwindow/passwordplugin.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

namespace ebank_ui {

int CountProcessesNamed(const QString &name)
{
    if (name.isEmpty())
        return 0;
    const QByteArray needle = name.toUtf8();
    int count = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile cmdline(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;   // the process has ended meanwhile
        QByteArray line = cmdline.readAll();
        line.replace('\0', ' ');
        if (line.contains(needle))
            ++count;
    }
    return count;
}

PasswordPluginStart StartPasswordPluginIfNeeded(const QString &processName, const QString &command)
{
    const QStringList words = QProcess::splitCommand(command);
    if (processName.isEmpty() || words.isEmpty()) {
        qDebug().noquote() << "password-input plug-in not configured; its start is skipped";
        return PasswordPluginStart::NotConfigured;
    }
    const int running = CountProcessesNamed(processName);
    qDebug().noquote() << processName + QStringLiteral(" id number: ") + QString::number(running);
    if (running == 2)
        return PasswordPluginStart::AlreadyRunning;

    qDebug().noquote() << QStringLiteral("需要启动控件！");
    if (!QProcess::startDetached(words.first(), words.mid(1))) {
        qDebug().noquote() << "password-input plug-in: its guard service could not be started";
        return PasswordPluginStart::StartFailed;
    }
    return PasswordPluginStart::Started;
}

}  // namespace ebank_ui
