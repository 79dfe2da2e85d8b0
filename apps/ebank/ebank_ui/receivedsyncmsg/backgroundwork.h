#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace ebank_ui {

// How a tool run ended.
struct ToolResult
{
    bool started = false;   // false: the program is missing or could not be started
    bool timedOut = false;  // it was still running when its time was up, and was killed
    // Its standard output up to the first zero byte, as UTF-8; standard error is not read.
    QString output;
};

// Runs program with arguments, without a shell, and calls done once, later, on the main
// thread, when it has ended, could not start, or was killed after timeoutMs. The caller's
// thread is never blocked. The run belongs to owner: when owner goes first, the tool is killed
// and done is not called.
void RunTool(QObject *owner, const QString &program, const QStringList &arguments, int timeoutMs,
             std::function<void(const ToolResult &result)> done);

// Counts the running processes named name (processlist::countProcessesNamed) on a worker
// thread and calls done with the count later, on the main thread.
void CountProcessesNamed(const QString &name, std::function<void(int count)> done);

}  // namespace ebank_ui
