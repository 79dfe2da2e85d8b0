#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace ebank_ui {

// Runs program (found on the search path) with arguments as separate words, no shell, without
// holding up the calling thread. done gets the tool's standard output once: when the tool
// ends, when it cannot be started (empty, with a log line) or when it outlives limitMs (it is
// then killed, with a log line, and what it printed so far counts). Standard error is
// discarded. The run belongs to owner: when owner goes first, the tool is killed and done is
// not called.
void RunTool(QObject *owner, const QString &program, const QStringList &arguments, int limitMs,
             std::function<void(const QByteArray &output)> done);

}  // namespace ebank_ui
