#pragma once
// Waiting in a test for something the event loop brings about.
#include <QTest>

#include <functional>

namespace testsupport {

// Keeps the caller's event loop running until done() holds; false when it still does not
// after timeoutMs.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    return QTest::qWaitFor(done, timeoutMs);
}

}  // namespace testsupport
