#pragma once

#include <QProcess>

// The process of the network diagnostics script. It runs in a process group of its own, so
// that ending the script also ends the tools it started.
class NetProcess : public QProcess
{
    Q_OBJECT

public:
    explicit NetProcess(QObject *parent = nullptr);
    // Ends a script still running, without telling anybody.
    ~NetProcess() override;

    // Ends the script and every tool it started, and waits the moment that takes.
    void stop();

protected:
    void setupChildProcess() override;
};
