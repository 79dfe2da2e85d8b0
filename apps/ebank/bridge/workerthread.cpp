/*
 * Keeps the QProcess local to run, so it is created, waited for and destroyed on the worker
 * thread, without an event loop.
 */
#include "apps/ebank/bridge/workerthread.h"

#include <QProcess>

namespace {

constexpr int kInstallerWaitMs = 30000;

}  // namespace

WorkerThread::WorkerThread(const QString &installer, const QStringList &arguments)
    : m_installer(installer), m_arguments(arguments)
{
}

void WorkerThread::run()
{
    {
        QProcess installer;
        // An installer that prompts reads end of file instead of waiting for input.
        installer.setStandardInputFile(QProcess::nullDevice());
        installer.start(m_installer, m_arguments, QIODevice::ReadOnly);
        installer.waitForFinished(kInstallerWaitMs);
        installer.readAllStandardOutput();
    }  // a script still running is killed here
    emit installAllPluginsFinish();
}
