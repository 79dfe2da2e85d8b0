/*
 * Runs the toast under a real event loop and checks its window flags, defaults and painted pixels,
 * then its timed life from full opacity to deletion. Toasts that live through the event loop are
 * created on the heap under a window and watched through a QPointer, which turns null once the
 * toast has deleted itself or gone with its parent. The timed tests pair lower bounds on a clock
 * with generous waiting limits, so a slow machine delays them without failing them.
 */
#include "apps/ebank/ebank_ui/forms/messagetips.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

const QString kText = QStringLiteral("正在为您下载 . . .");

TEST(MessageTipsTest, ToastLooksAsSpecifiedAndLetsClicksThrough)
{
    QWidget window;
    QPointer<MessageTips> tips = new MessageTips(kText, &window);
    // The parent window is never shown. The toast is a window of its own, so it can be exposed all
    // the same.
    tips->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tips));

    const Qt::WindowFlags flags = tips->windowFlags();
    // Window types share bits, so the type is compared under the mask. A splash screen has every
    // bit of Qt::Tool and would pass testFlag.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    for (Qt::WindowType hint : {Qt::FramelessWindowHint, Qt::X11BypassWindowManagerHint,
                                Qt::WindowStaysOnTopHint, Qt::WindowTransparentForInput})
        EXPECT_TRUE(flags.testFlag(hint)) << hint;
    EXPECT_TRUE(tips->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(tips->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(tips->testAttribute(Qt::WA_DeleteOnClose));

    auto *label = tips->findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), kText);
    EXPECT_EQ(label->alignment(), Qt::AlignCenter);
    EXPECT_EQ(label->font().family(), QStringLiteral("微软雅黑"));
    EXPECT_EQ(label->font().pointSize(), 18);
    EXPECT_TRUE(label->font().bold());
    EXPECT_FALSE(label->font().italic());
    // A colour set for one group only would change when the window loses activation, so each group
    // is checked.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(label->palette().color(group, QPalette::WindowText), QColor(255, 255, 255));

    EXPECT_EQ(tips->getShowTime(), 3500);
    EXPECT_EQ(tips->getCloseTime(), 100);
    EXPECT_DOUBLE_EQ(tips->getCloseSpeed(), 0.1);
    EXPECT_DOUBLE_EQ(tips->getOpacityValue(), 1.0);
    EXPECT_EQ(tips->getTextSize(), 18);
    EXPECT_EQ(tips->getFrameSize(), 2);
    EXPECT_EQ(tips->getBackgroundColor(), QColor(192, 192, 192));
    EXPECT_EQ(tips->getFrameColor(), QColor(211, 211, 211));

    // Placed in the middle of the desktop with the size it had when laid out.
    tips->InitLayout();
    // A desktop of 1920 by 1080 and a toast of 400 by 60 give the position (760, 510).
    const QRect desktop = QApplication::desktop()->geometry();
    EXPECT_EQ(tips->pos(), QPoint((desktop.width() - tips->width()) / 2,
                                  (desktop.height() - tips->height()) / 2));
}

TEST(MessageTipsTest, PaintsARoundedFrameAroundTheBackground)
{
    // A toast on the stack must not reach its own close, which would delete it. No event loop runs
    // here, so its timers cannot fire.
    MessageTips tips(QStringLiteral("x"));
    tips.resize(200, 60);
    const QImage image = tips.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const int middle = image.height() / 2;
    // Row 30 of 60 is clear of the round corners. Column 0 lies in the 2-pixel frame and column 6
    // inside it, left of the centred text. QColor drops the alpha of a QRgb, so the corner is read
    // with qAlpha instead.
    EXPECT_EQ(QColor(image.pixel(0, middle)), QColor(211, 211, 211));  // frame
    EXPECT_EQ(QColor(image.pixel(6, middle)), QColor(192, 192, 192));  // background
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);                           // round corner
}

TEST(MessageTipsTest, DefaultToastStaysThenFadesAndDeletesItself)
{
    QWidget window;
    QPointer<MessageTips> tips = new MessageTips(kText, &window);
    tips->show();
    QElapsedTimer clock;
    clock.start();

    // Even a timer that fires 5 % early waits 3325 ms, so the toast must still be opaque after
    // 3000 ms.
    QTest::qWait(3000);
    ASSERT_TRUE(tips);
    EXPECT_DOUBLE_EQ(tips->getOpacityValue(), 1.0);
    EXPECT_DOUBLE_EQ(tips->windowOpacity(), 1.0);

    // Coarse timers may fire up to 5 % early; the fade begins after about 3500 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tips && tips->getOpacityValue() < 1.0; }, 3000));
    EXPECT_GE(clock.elapsed(), 3300);
    QList<double> seen{1.0};
    // Polls the opacity until the toast is gone. The null check comes first because the toast may
    // be deleted between two polls.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!tips)
                return true;
            if (tips->getOpacityValue() != seen.last())
                seen.append(tips->getOpacityValue());
            return false;
        },
        5000));
    // Eleven steps of 0.1 and a twelfth tick that closes: gone after about 4700 ms.
    EXPECT_GE(clock.elapsed(), 4400);
    for (int i = 1; i < seen.size(); ++i) {
        EXPECT_LT(seen[i], seen[i - 1]);
        // An opacity of 0.7 gives 3 steps, up to rounding. A poll may miss a value, so each one is
        // checked for a whole number of steps, not for following directly on the last.
        const double steps = (1.0 - seen[i]) / 0.1;
        EXPECT_NEAR(steps, std::round(steps), 1e-9);
    }
    EXPECT_LT(seen.last(), 0.1);
}

TEST(MessageTipsTest, CloseTimeSpeedTakesOnlyASensibleStep)
{
    MessageTips tips(kText);
    // A step out of range leaves the old step but still changes the interval. The upper limit 1.0
    // itself is accepted below.
    tips.setCloseTimeSpeed(50, 1.5);
    EXPECT_EQ(tips.getCloseTime(), 50);
    EXPECT_DOUBLE_EQ(tips.getCloseSpeed(), 0.1);
    tips.setCloseTimeSpeed(60, 0);
    EXPECT_EQ(tips.getCloseTime(), 60);
    EXPECT_DOUBLE_EQ(tips.getCloseSpeed(), 0.1);
    tips.setCloseTimeSpeed(70, 1.0);
    EXPECT_DOUBLE_EQ(tips.getCloseSpeed(), 1.0);
}

TEST(MessageTipsTest, SettersRestartTheToastInsteadOfAddingTimers)
{
    QWidget window;
    QPointer<MessageTips> tips = new MessageTips(kText, &window);
    tips->show();
    tips->setCloseTimeSpeed(20, 0.5);
    tips->setShowTime(200);
    tips->setShowTime(600);  // the earlier showing times no longer count
    QElapsedTimer clock;
    clock.start();

    // 400 ms lies between the two showing times, so a timer left from the 200 ms call would
    // already have lowered the opacity.
    QTest::qWait(400);
    ASSERT_TRUE(tips);
    EXPECT_DOUBLE_EQ(tips->getOpacityValue(), 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tips.isNull(); }, 3000));
    EXPECT_GE(clock.elapsed(), 600);
}

TEST(MessageTipsTest, ToastGoesWithItsWindowAndNothingFiresLater)
{
    auto window = std::make_unique<QWidget>();
    QPointer<MessageTips> tips = new MessageTips(kText, window.get());
    tips->setCloseTimeSpeed(10, 0.5);
    tips->setShowTime(50);
    tips->show();
    // The window goes while the 50 ms showing timer is still pending. The later wait of 200 ms is
    // long enough for a surviving timer to fire.
    QTest::qWait(20);
    window.reset();
    EXPECT_TRUE(tips.isNull());
    QTest::qWait(200);  // the timers went with the toast
}

}  // namespace
