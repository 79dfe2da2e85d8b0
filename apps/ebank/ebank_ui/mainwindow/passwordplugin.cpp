/*
 * Checks the settings, counts the matching processes and launches the guard if needed, logging
 * each outcome and returning it to the caller.
 */
#include "apps/ebank/ebank_ui/mainwindow/passwordplugin.h"

#include "platform/process_list/processlist.h"

#include <QDebug>
#include <QProcess>
#include <QStringList>

namespace ebank_ui {

PasswordPluginStart StartPasswordPluginIfNeeded(const QString &processName, const QString &command)
{
    // Double quotes keep blanks inside a word: "/a b/guard" --x gives /a b/guard and --x.
    const QStringList words = QProcess::splitCommand(command);
    // A command of blanks alone also yields no words; words.first() below relies on this check.
    if (processName.isEmpty() || words.isEmpty()) {
        qDebug().noquote() << "password-input plug-in not configured; its start is skipped";
        return PasswordPluginStart::NotConfigured;
    }
    const int running = processlist::countProcessesWhoseCommandLineContains(processName);
    qDebug().noquote() << processName + QStringLiteral(" id number: ") + QString::number(running);
    if (running == 2)
        return PasswordPluginStart::AlreadyRunning;

    qDebug().noquote() << QStringLiteral("需要启动控件！");
    // Success means only that the guard launched; the processes are not counted again.
    if (!QProcess::startDetached(words.first(), words.mid(1))) {
        qDebug().noquote() << "password-input plug-in: its guard service could not be started";
        return PasswordPluginStart::StartFailed;
    }
    return PasswordPluginStart::Started;
}

}  // namespace ebank_ui
