#include "apps/ebank/ebank_ui/app/ebank_ui.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

// The quit path ends a running loop; it is queued, so calling it inside a handler is safe.
TEST(EbankUiTest, QuitPathEndsTheLoop)
{
    bool after = false;
    QTimer::singleShot(0, [&after] {
        ebank_ui::TryToTerminateApplication();
        after = true;  // the call returned to its handler before the loop ended
    });
    QTimer guard;
    guard.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&guard, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::quit();
    });
    guard.start(10000);
    EXPECT_EQ(ebank_ui::AppExec(), 0);
    EXPECT_TRUE(after);
    EXPECT_FALSE(timedOut);
    EXPECT_FALSE(ebank_ui::IsMessageLoopRunning());

}
