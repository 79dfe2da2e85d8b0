#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testsupport {

// Collects the Qt log messages of every type written while it lives, then puts back the
// handler that was installed before. One capture at a time.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    // The lines joined by "\n", for searching and for a failure message.
    QString text() const;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    mutable QMutex m_mutex;   // code under test may log from another thread
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

}  // namespace testsupport
