#include "apps/ebank/ebank_ui/app/termination_signals.h"
#include "testsupport/wait_until.h"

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
        ASSERT_TRUE(testsupport::waitUntil([&] { return calls == 1; }, 5000));
        ::raise(SIGINT);
        ASSERT_TRUE(testsupport::waitUntil([&] { return calls == 2; }, 5000));
    }
    // Removed with the object: the default action is back.
    struct sigaction current = {};
    ::sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}
