#pragma once

#include <QString>

// The bank's password-input plug-in: its guard service is started at the client's start unless
// exactly two plug-in processes run. The plug-in is installed apart from the client; its process
// name and the guard's start command are settings, and without them nothing is started.
namespace ebank_ui {

// How one start-up check ended.
enum class PasswordPluginStart {
    NotConfigured,   // no process name or no start command: skipped
    AlreadyRunning,  // exactly two processes run
    Started,         // the guard service was started
    StartFailed,     // the guard service could not be started
};

// Counts the plug-in's processes, those whose command line contains processName
// (processlist::countProcessesWhoseCommandLineContains), and, unless exactly two run, starts
// the guard service detached from the client (it keeps running after the client ends).
// command is a program and its arguments, split as a shell would split words but never run by
// one.
PasswordPluginStart StartPasswordPluginIfNeeded(const QString &processName, const QString &command);

}  // namespace ebank_ui
