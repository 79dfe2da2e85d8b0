#pragma once

#include <QString>
#include <QStringList>
#include <QThread>

// Runs the plug-in installer on a thread of its own, so that the pages stay answered while it
// installs. The installer is a program started with an argument list, never a shell line; it
// is waited for at most 30 s and killed after that. installAllPluginsFinish comes once run
// ends, whether the installer succeeded, failed, could not start or was killed.
class WorkerThread : public QThread
{
    Q_OBJECT

public:
    WorkerThread(const QString &installer, const QStringList &arguments);

signals:
    void installAllPluginsFinish();

protected:
    void run() override;

private:
    const QString m_installer;
    const QStringList m_arguments;
};
