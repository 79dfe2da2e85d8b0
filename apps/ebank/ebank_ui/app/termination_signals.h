#pragma once
// Turns SIGTERM and SIGINT into a call on the main thread: the handler only writes one byte
// to a pipe (async-signal-safe); a socket notifier on the other end runs the callback.

#include <QObject>

#include <functional>

class QSocketNotifier;

class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers; onSignal runs on the thread of this object when a signal came
    // (signals that arrive together run it once).
    explicit TerminationSignals(std::function<void()> onSignal, QObject *parent = nullptr);
    ~TerminationSignals() override;

private:
    void readSignal();

    std::function<void()> m_onSignal;
    QSocketNotifier *m_notifier = nullptr;
};
