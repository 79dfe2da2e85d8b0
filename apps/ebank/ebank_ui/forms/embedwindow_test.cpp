#include "apps/ebank/ebank_ui/forms/embedwindow.h"

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Bounding box of the pixels that are not white.
QRect inkBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) != 0xffffff)
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage grab(EmbedWindow &window)
{
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

void expectPlaceholder(EmbedWindow &window, const QSize &size)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return grab(window).size() == size; }, 2000));
    const QImage image = grab(window);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(size.width() - 1, size.height() - 1), qRgb(255, 255, 255));

    const QRect box = inkBox(image);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_NEAR(box.center().x(), size.width() / 2, 3);
    // The line box is centred; its ink sits a little low (descent below the baseline).
    EXPECT_NEAR(box.center().y(), size.height() / 2, 10);
    EXPECT_GT(box.height(), 20);  // a 36-point text

    bool penColour = false;
    for (int y = box.top(); y <= box.bottom() && !penColour; ++y)
        for (int x = box.left(); x <= box.right() && !penColour; ++x)
            penColour = image.pixel(x, y) == qRgb(176, 190, 197);
    EXPECT_TRUE(penColour);
}

TEST(EmbedWindowTest, PaintsTheOpeningTextCentredOnWhite)
{
    auto window = std::make_unique<EmbedWindow>();
    EXPECT_DOUBLE_EQ(window->opacity(), 0.5);
    window->resize(800, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    expectPlaceholder(*window, QSize(800, 600));

    window->resize(1000, 500);  // centred again after a resize
    expectPlaceholder(*window, QSize(1000, 500));

    testing::internal::CaptureStdout();
    window.reset();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "EmbedWindow::~EmbedWindow\n");
}

}  // namespace
