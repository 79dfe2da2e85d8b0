/*
 * Makes the script leader of its own process group, so one signal to the negative process id
 * reaches its tools too.
 */
#include "apps/ebank/ebank_ui/receivedsyncmsg/netprocess.h"

#include <signal.h>
#include <unistd.h>

NetProcess::NetProcess(QObject *parent) : QProcess(parent) {}

NetProcess::~NetProcess()
{
    disconnect();
    stop();
}

void NetProcess::stop()
{
    if (state() == QProcess::NotRunning)
        return;
    if (processId() > 0)
        ::kill(-pid_t(processId()), SIGKILL);
    // Also covers a child that has not made its group yet.
    kill();
    waitForFinished(1000);
}

void NetProcess::setupChildProcess()
{
    ::setpgid(0, 0);
}
