#include "apps/ebank/ebank_ui/receivedsyncmsg/backgroundwork.h"

#include "platform/process_list/processlist.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QProcess>
#include <QRunnable>
#include <QThreadPool>
#include <QTimer>

namespace ebank_ui {

namespace {

// One tool run: owns its process and deletes itself once done has been called. It is a child
// of its owner, whose end kills a tool still running.
class ToolRun : public QObject
{
public:
    ToolRun(QObject *owner, const QString &program, const QStringList &arguments, int timeoutMs,
            std::function<void(const ToolResult &)> done)
        : QObject(owner), m_done(std::move(done))
    {
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        connect(&m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
                [this] { finish(); });
        connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                finish();
        });
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_result.timedOut = true;
            m_process.kill();
            finish();
        });
        m_timer.setSingleShot(true);
        m_timer.setInterval(qMax(0, timeoutMs));
        // Started from the event loop, so that even a program that cannot start answers later.
        QTimer::singleShot(0, this, [this] {
            m_process.start(QIODevice::ReadOnly);
            m_timer.start();
        });
    }

private:
    void finish()
    {
        if (!m_done)
            return;
        m_timer.stop();
        m_result.started = m_process.error() != QProcess::FailedToStart;
        QByteArray output = m_process.readAllStandardOutput();
        const int zero = output.indexOf('\0');
        if (zero >= 0)
            output.truncate(zero);
        m_result.output = QString::fromUtf8(output);
        const auto done = std::move(m_done);
        m_done = nullptr;
        done(m_result);
        deleteLater();
    }

    QProcess m_process;
    QTimer m_timer;
    ToolResult m_result;
    std::function<void(const ToolResult &)> m_done;
};

}  // namespace

void RunTool(QObject *owner, const QString &program, const QStringList &arguments, int timeoutMs,
             std::function<void(const ToolResult &result)> done)
{
    new ToolRun(owner, program, arguments, timeoutMs, std::move(done));
}

void CountProcessesNamed(const QString &name, std::function<void(int count)> done)
{
    QThreadPool::globalInstance()->start(QRunnable::create([name, done] {
        const int count = processlist::countProcessesNamed(name);
        if (QCoreApplication *application = QCoreApplication::instance())  // none once the client is ending
            QMetaObject::invokeMethod(application, [done, count] { done(count); }, Qt::QueuedConnection);
    }));
}

}  // namespace ebank_ui
