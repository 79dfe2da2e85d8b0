#include "apps/ebank/ebank_ui/receivedsyncmsg/toolrun.h"

#include <QDebug>
#include <QProcess>
#include <QTimer>

#include <memory>

namespace ebank_ui {

void RunTool(QObject *owner, const QString &program, const QStringList &arguments, int limitMs,
             std::function<void(const ToolOutcome &)> done)
{
    auto *process = new QProcess(owner);
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardErrorFile(QProcess::nullDevice());
    auto *limit = new QTimer(process);
    limit->setSingleShot(true);

    // A killed tool reports both an error and its end; done runs for the first only.
    auto answered = std::make_shared<bool>(false);
    auto outcome = std::make_shared<ToolOutcome>();
    auto finish = [process, outcome, answered, done]() {
        if (*answered)
            return;
        *answered = true;
        outcome->output += process->readAllStandardOutput();
        process->deleteLater();
        done(*outcome);
    };
    QObject::connect(process, &QProcess::started, process, [outcome, limit, limitMs] {
        outcome->started = true;
        limit->start(limitMs);
    });
    QObject::connect(limit, &QTimer::timeout, process, [process, outcome] {
        outcome->timedOut = true;
        process->kill();
    });
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process, finish);
    QObject::connect(process, &QProcess::errorOccurred, process, [program, finish](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        qWarning().noquote() << "Tool could not be started:" << program;
        finish();
    });
    process->start(QIODevice::ReadOnly);
}

}  // namespace ebank_ui
