#include "apps/ebank/ebank_ui/app/termination_signals.h"

#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

TEST(TerminationSignalsTest, SigtermAndSigintReachTheCallbackOnTheLoop)
{
    int calls = 0;
    {
        TerminationSignals watcher([&calls] { ++calls; });
        ::raise(SIGTERM);
        // The handler only wakes the loop; nothing runs inside it.
        EXPECT_EQ(calls, 0);
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 5000);
        ::raise(SIGINT);
        QTRY_COMPARE_WITH_TIMEOUT(calls, 2, 5000);
    }
    // Removed with the object: the default action is back.
    struct sigaction current = {};
    ::sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}
