#include "apps/ebank/ebank_ui/receivedsyncmsg/toolrun.h"

#include <QDebug>
#include <QProcess>
#include <QTimer>

#include <memory>

namespace ebank_ui {

void RunTool(QObject *owner, const QString &program, const QStringList &arguments, int limitMs,
             std::function<void(const QByteArray &output)> done)
{
    auto *process = new QProcess(owner);
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardErrorFile(QProcess::nullDevice());
    auto *limit = new QTimer(process);
    limit->setSingleShot(true);

    // A killed tool reports both an error and its end; done runs for the first only.
    auto answered = std::make_shared<bool>(false);
    auto finish = [process, answered, done]() {
        if (*answered)
            return;
        *answered = true;
        process->deleteLater();
        done(process->readAllStandardOutput());
    };
    QObject::connect(process, &QProcess::started, limit, [limit, limitMs] { limit->start(limitMs); });
    QObject::connect(limit, &QTimer::timeout, process, [process, program] {
        qDebug().noquote() << "Tool ended at its time limit:" << program;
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
