// The update offer and the version-disabled notice: their forms, texts per language and what
// each button reports.
#include "apps/ebank/ebank_ui/updatedialogs/updatetips.h"
#include "apps/ebank/ebank_ui/updatedialogs/versiondisabled.h"
#include "resources/imageresources.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

template <typename T>
T *child(QWidget &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

struct OfferCase
{
    const char *locale;
    int updateType;
    const char *sureText;
    const char *cancelText;
    bool cancelCloses;   // closeApplication instead of cancelUpdate
};

class UpdateTipsTest : public ::testing::TestWithParam<OfferCase>
{
protected:
    static void SetUpTestSuite() { resources::initImages(); }
};

TEST_P(UpdateTipsTest, ButtonsFollowLocaleAndUpdateType)
{
    const OfferCase c = GetParam();
    UpdateTips offer(nullptr, QStringLiteral("3.0.0.1"), QStringLiteral("修复若干问题"), QString::fromUtf8(c.locale));
    offer.m_updateType = c.updateType;
    offer.updateUI();
    offer.show();
    QPushButton *sure = child<QPushButton>(offer, "buttonSure");
    QPushButton *cancel = child<QPushButton>(offer, "buttonCancel");
    ASSERT_TRUE(sure && cancel);
    EXPECT_EQ(sure->text(), QString::fromUtf8(c.sureText));
    EXPECT_EQ(cancel->text(), QString::fromUtf8(c.cancelText));
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_EQ(child<QLabel>(offer, "label")->text(), QStringLiteral("可升级版本：3.0.0.1"));
    EXPECT_EQ(child<QLabel>(offer, "label_2")->text(), QStringLiteral("修复若干问题"));

    QSignalSpy cancelled(&offer, &UpdateTips::cancelUpdate);
    QSignalSpy closing(&offer, &UpdateTips::closeApplication);
    QSignalSpy started(&offer, &UpdateTips::startDownload);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(cancelled.count(), c.cancelCloses ? 0 : 1);
    EXPECT_EQ(closing.count(), c.cancelCloses ? 1 : 0);
    EXPECT_EQ(started.count(), 0);
    EXPECT_TRUE(offer.isVisible());   // the second button only reports

    QTest::mouseClick(sure, Qt::LeftButton);
    EXPECT_EQ(started.count(), 1);
    EXPECT_FALSE(offer.isVisible());
    EXPECT_EQ(offer.result(), int(QDialog::Rejected));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, UpdateTipsTest,
    ::testing::Values(OfferCase{"en-US", 1, "Update", "Cancel", false},
                      OfferCase{"en-US", 3, "Update", "取消", true},
                      OfferCase{"zh-TW", 0, "立即升級", "暫不升級", false},
                      OfferCase{"ZH-tw", 2, "立即升级", "暂不升级", false},   // case matters
                      OfferCase{"gb", 1, "立即升级", "暂不升级", false},
                      OfferCase{"en-US", 7, "Update", "Cancel", false}));   // unknown type: unchanged

TEST(UpdateTipsFormTest, FormAndLongDescriptionScrollsOnlyVertically)
{
    resources::initImages();
    QString longText;
    for (int i = 0; i < 40; ++i)
        longText += QStringLiteral("本次更新修复了若干问题并提升了稳定性。");
    UpdateTips offer(nullptr, QStringLiteral("3"), longText, QStringLiteral("gb"));
    EXPECT_EQ(offer.objectName(), QStringLiteral("UpdateTips"));
    EXPECT_TRUE(offer.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(offer.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(offer.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(child<QLabel>(offer, "label_3")->text(), QStringLiteral("检测到可用更新"));
    EXPECT_FALSE(child<QLabel>(offer, "label_4")->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(child<QPushButton>(offer, "buttonSure")->geometry(), QRect(380, 280, 91, 32));
    offer.resize(480, 320);
    offer.show();
    QScrollArea *area = child<QScrollArea>(offer, "scrollArea");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->size(), QSize(400, 80));
    QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST(VersionDisabledTest, DownloadNoticeReportsAndHides)
{
    VersionDisabled notice(nullptr, QStringLiteral("当前客户端版本已不可使用，请进行升级。"), QStringLiteral("en-US"));
    notice.show();
    EXPECT_EQ(notice.objectName(), QStringLiteral("VersionDisabled"));
    EXPECT_FALSE(notice.isRepairMode());
    EXPECT_TRUE(notice.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(child<QLabel>(notice, "label")->text(), QStringLiteral("当前客户端版本已不可使用，请进行升级。"));
    EXPECT_TRUE(child<QLabel>(notice, "label")->wordWrap());
    EXPECT_EQ(child<QLabel>(notice, "label_2")->text(), QStringLiteral("提示"));
    QPushButton *sure = child<QPushButton>(notice, "buttonSure");
    QPushButton *cancel = child<QPushButton>(notice, "buttonCancel");
    ASSERT_TRUE(sure && cancel);
    // No language variants: the locale changes nothing.
    EXPECT_EQ(sure->text(), QStringLiteral("去下载"));
    EXPECT_EQ(cancel->text(), QStringLiteral("取消"));

    QSignalSpy download(&notice, &VersionDisabled::versionDisabledClick);
    QSignalSpy cancelled(&notice, &VersionDisabled::versionDisabledCancel);
    QSignalSpy repair(&notice, &VersionDisabled::repairClientClick);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_TRUE(notice.isVisible());
    QTest::mouseClick(sure, Qt::LeftButton);
    EXPECT_EQ(download.count(), 1);
    EXPECT_EQ(repair.count(), 0);
    EXPECT_FALSE(notice.isVisible());
}

TEST(VersionDisabledTest, RepairMessageTurnsTheNoticeIntoRepair)
{
    VersionDisabled notice(nullptr, QStringLiteral("完整性校验失败，请修复后使用"), QStringLiteral("gb"));
    notice.show();
    EXPECT_TRUE(notice.isRepairMode());
    QPushButton *sure = child<QPushButton>(notice, "buttonSure");
    ASSERT_NE(sure, nullptr);
    EXPECT_EQ(sure->text(), QStringLiteral("修复"));
    QSignalSpy download(&notice, &VersionDisabled::versionDisabledClick);
    QSignalSpy repair(&notice, &VersionDisabled::repairClientClick);
    QTest::mouseClick(sure, Qt::LeftButton);
    EXPECT_EQ(repair.count(), 1);
    EXPECT_EQ(download.count(), 0);
    EXPECT_TRUE(notice.isVisible());
}

}  // namespace
