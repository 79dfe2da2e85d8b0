#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace ebank_ui {

// What one run of a tool gave.
struct ToolOutcome
{
    bool started = false;
    bool timedOut = false;   // ended by the time limit
    QByteArray output;       // standard output, up to the end or the time limit
};

// Runs program (found on the search path) with arguments as separate words, no shell, without
// holding up the calling thread. done gets the outcome once: when the tool ends, cannot be
// started (with a log line) or outlives limitMs (it is then killed and what it printed so far
// counts). Standard error is discarded. The run belongs to owner: when owner goes first, the
// tool is killed and done is not called.
void RunTool(QObject *owner, const QString &program, const QStringList &arguments, int limitMs,
             std::function<void(const ToolOutcome &)> done);

}  // namespace ebank_ui
