#include "apps/ebank/ebank_ui/forms/operateform.h"
#include "apps/ebank/ebank_ui/forms/titleform.h"

#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct ButtonCase
{
    const char *name;
    QSize size;
    const char *picture;
};

void expectButtons(QWidget &strip, const std::vector<ButtonCase> &cases)
{
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    auto *layout = qobject_cast<QHBoxLayout *>(strip.layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->spacing(), 0);
    EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    ASSERT_EQ(layout->count(), static_cast<int>(cases.size()) + 1);  // buttons, then the stretch
    EXPECT_NE(layout->itemAt(layout->count() - 1)->spacerItem(), nullptr);

    int x = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ButtonCase &c = cases[i];
        auto *button = strip.findChild<QPushButton *>(QString::fromLatin1(c.name));
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(layout->itemAt(static_cast<int>(i))->widget(), button) << c.name;
        EXPECT_TRUE(button->isFlat());
        EXPECT_EQ(button->minimumSize(), c.size);
        EXPECT_EQ(button->maximumSize(), c.size);
        EXPECT_EQ(button->geometry(), QRect(QPoint(x, 0), c.size)) << c.name;
        x += c.size.width();
        EXPECT_EQ(button->styleSheet(),
                  QStringLiteral("QPushButton{border-image: url(%1);background-color:white;}")
                      .arg(QString::fromLatin1(c.picture)));
        EXPECT_FALSE(QPixmap(QString::fromLatin1(c.picture)).isNull()) << c.picture;
    }
}

TEST(ButtonStripsTest, TitleFormLayoutAndTexts)
{
    titleform strip;
    EXPECT_EQ(strip.objectName(), QStringLiteral("titleform"));
    EXPECT_EQ(strip.windowTitle(), QStringLiteral("Form"));
    EXPECT_EQ(strip.size(), QSize(288, 48));
    EXPECT_EQ(strip.styleSheet(), QStringLiteral("border-radius: 15%;"));
    EXPECT_EQ(strip.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    EXPECT_EQ(strip.sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    EXPECT_EQ(strip.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    expectButtons(strip, {{"min_button", {104, 48}, ":/resources/images/KS/base_min.png"},
                          {"max_button", {80, 48}, ":/resources/images/KS/base_max.png"},
                          {"close_button", {104, 48}, ":/resources/images/KS/base_close.png"}});
}

TEST(ButtonStripsTest, OperateFormLayoutAndTexts)
{
    operateForm strip;
    EXPECT_EQ(strip.objectName(), QStringLiteral("operateForm"));
    EXPECT_EQ(strip.windowTitle(), QStringLiteral("Form"));
    EXPECT_EQ(strip.size(), QSize(208, 48));
    expectButtons(strip,
                  {{"download_button", {104, 48}, ":/resources/images/KS/base_download.png"},
                   {"setting_button", {104, 48}, ":/resources/images/KS/base_setting.png"}});
}

TEST(ButtonStripsTest, EachButtonEmitsItsOwnSignal)
{
    titleform title;
    QSignalSpy min(&title, &titleform::min_button_min);
    QSignalSpy max(&title, &titleform::max_normal_button);
    QSignalSpy close(&title, &titleform::close_button_close);
    title.findChild<QPushButton *>(QStringLiteral("close_button"))->click();
    title.findChild<QPushButton *>(QStringLiteral("min_button"))->click();
    EXPECT_EQ(close.count(), 1);
    EXPECT_EQ(min.count(), 1);
    EXPECT_EQ(max.count(), 0);

    operateForm operate;
    QSignalSpy download(&operate, &operateForm::button_download_click);
    QSignalSpy setting(&operate, &operateForm::button_setting_click);
    operate.findChild<QPushButton *>(QStringLiteral("setting_button"))->click();
    EXPECT_EQ(download.count(), 0);
    EXPECT_EQ(setting.count(), 1);
    operate.findChild<QPushButton *>(QStringLiteral("download_button"))->click();
    EXPECT_EQ(download.count(), 1);
    EXPECT_EQ(setting.count(), 1);
}

QImage scaledPicture(const char *picture)
{
    return QPixmap(QString::fromLatin1(picture))
        .scaled(80, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

QImage iconImage(QPushButton *button)
{
    return button->icon().pixmap(80, 48).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(ButtonStripsTest, MaxButtonTogglesBetweenRestoreAndMaxPictures)
{
    titleform strip;
    auto *max = strip.findChild<QPushButton *>(QStringLiteral("max_button"));
    ASSERT_NE(max, nullptr);
    QSignalSpy toggled(&strip, &titleform::max_normal_button);
    const QImage restore = scaledPicture(":/resources/images/KS/base_restore.png");
    const QImage maximise = scaledPicture(":/resources/images/KS/base_max.png");
    ASSERT_NE(restore, maximise);

    QTest::mouseClick(max, Qt::LeftButton);
    EXPECT_EQ(toggled.count(), 1);
    EXPECT_EQ(iconImage(max), restore);
    EXPECT_EQ(max->iconSize(), QSize(80, 48));

    QTest::mouseClick(max, Qt::LeftButton);
    EXPECT_EQ(toggled.count(), 2);
    EXPECT_EQ(iconImage(max), maximise);

    QTest::mouseClick(max, Qt::LeftButton);
    EXPECT_EQ(iconImage(max), restore);
    // The border picture of the style sheet stays.
    EXPECT_TRUE(max->styleSheet().contains(QStringLiteral("base_max.png")));
}

TEST(ButtonStripsTest, StripsAreMaskedToRoundedCorners)
{
    operateForm strip;
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    strip.repaint();
    const QRegion mask = strip.mask();
    ASSERT_FALSE(mask.isEmpty());
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(207, 47)));
    EXPECT_TRUE(mask.contains(QPoint(104, 24)));
    EXPECT_TRUE(mask.contains(QPoint(0, 24)));
    EXPECT_TRUE(mask.contains(QPoint(104, 0)));
}

}  // namespace
