#pragma once
// Waiting in a benchmark for something the event loop brings about, without the 10 ms sleeps
// of QTest::qWaitFor that would be counted in the figures.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace bench {

// Runs the event loop until done() holds; false when it still does not after timeoutMs.
inline bool waitFor(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace bench
