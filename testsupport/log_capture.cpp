#include "testsupport/log_capture.h"

#include <QMutexLocker>

#include <atomic>

namespace testsupport {

namespace {

std::atomic<LogCapture *> g_current{nullptr};

}  // namespace

LogCapture::LogCapture()
{
    Q_ASSERT(!g_current.load());
    g_current = this;
    m_previous = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    g_current = nullptr;
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

QString LogCapture::text() const
{
    return lines().join(QLatin1Char('\n'));
}

void LogCapture::handle(QtMsgType, const QMessageLogContext &, const QString &message)
{
    LogCapture *capture = g_current.load();
    if (!capture)
        return;
    QMutexLocker lock(&capture->m_mutex);
    capture->m_lines << message;
}

}  // namespace testsupport
