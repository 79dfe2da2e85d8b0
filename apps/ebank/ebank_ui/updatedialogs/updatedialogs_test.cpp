// The update offer and the version-disabled notice: their forms, texts per language and what
// each button reports.
#include "apps/ebank/ebank_ui/updatedialogs/updatepkgdownloadwindow.h"
#include "apps/ebank/ebank_ui/updatedialogs/updatetips.h"
#include "apps/ebank/ebank_ui/updatedialogs/versiondisabled.h"
#include "resources/imageresources.h"
#include "testsupport/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Looks a descendant up by its objectName. A miss is recorded as a non-fatal failure and returned
// as null, so a test that goes on to use the pointer needs its own ASSERT first.
template <typename T>
T *child(QWidget &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// One row of the button test. The texts are narrow UTF-8 literals, so they must go through
// QString::fromUtf8 before they are compared.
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
    // Runs once before the first row rather than for each one; plain TEST cases do not pass
    // through this fixture.
    static void SetUpTestSuite() { resources::initImages(); }
};

TEST_P(UpdateTipsTest, ButtonsFollowLocaleAndUpdateType)
{
    const OfferCase c = GetParam();
    UpdateTips offer(nullptr, QStringLiteral("3.0.0.1"), QStringLiteral("修复若干问题"), QString::fromUtf8(c.locale));
    // The type is set on the member directly, so updateUI() has to follow before the button texts
    // and the second button's signal are checked for that type.
    offer.m_updateType = c.updateType;
    offer.updateUI();
    offer.show();
    QPushButton *sure = child<QPushButton>(offer, "buttonSure");
    QPushButton *cancel = child<QPushButton>(offer, "buttonCancel");
    // child() only records a missing button; this stops the test before a null pointer is used.
    ASSERT_TRUE(sure && cancel);
    EXPECT_EQ(sure->text(), QString::fromUtf8(c.sureText));
    EXPECT_EQ(cancel->text(), QString::fromUtf8(c.cancelText));
    EXPECT_TRUE(cancel->isVisible());
    // These two expectations do not come from the row: the version line stays simplified Chinese
    // even when the buttons are English.
    EXPECT_EQ(child<QLabel>(offer, "label")->text(), QStringLiteral("可升级版本：3.0.0.1"));
    EXPECT_EQ(child<QLabel>(offer, "label_2")->text(), QStringLiteral("修复若干问题"));

    // A spy counts only what is emitted after it is built, so all three are in place before the
    // first click.
    QSignalSpy cancelled(&offer, &UpdateTips::cancelUpdate);
    QSignalSpy closing(&offer, &UpdateTips::closeApplication);
    QSignalSpy started(&offer, &UpdateTips::startDownload);
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Exactly one of the two signals may fire. The en-US row with type 3 expects closeApplication
    // once and cancelUpdate not at all; the row with type 1 expects the reverse.
    EXPECT_EQ(cancelled.count(), c.cancelCloses ? 0 : 1);
    EXPECT_EQ(closing.count(), c.cancelCloses ? 1 : 0);
    EXPECT_EQ(started.count(), 0);
    EXPECT_TRUE(offer.isVisible());   // the second button only reports

    // Clicked second because this button hides the offer, while the other one leaves it up for a
    // further click.
    QTest::mouseClick(sure, Qt::LeftButton);
    EXPECT_EQ(started.count(), 1);
    EXPECT_FALSE(offer.isVisible());
    // Rejected is 0, which is also the result a dialog starts with, so this shows that hiding the
    // offer did not go through accept().
    EXPECT_EQ(offer.result(), int(QDialog::Rejected));
}

// In the type 3 row the second button reads 取消 although the locale is en-US, so there its text
// does not follow the language. Type 7 expects the same texts and signal as type 1.
INSTANTIATE_TEST_SUITE_P(
    Locales, UpdateTipsTest,
    ::testing::Values(OfferCase{"en-US", 1, "Update", "Cancel", false},
                      OfferCase{"en-US", 3, "Update", "取消", true},
                      OfferCase{"zh-TW", 0, "立即升級", "暫不升級", false},
                      OfferCase{"ZH-tw", 2, "立即升级", "暂不升级", false},   // case matters
                      OfferCase{"gb", 1, "立即升级", "暂不升级", false},
                      OfferCase{"en-US", 7, "Update", "Cancel", false}));   // unknown type: unchanged

// The offer of an update the client must take stays until one of its buttons answers it; any
// other offer goes on Escape. (The window manager's close is tried on a real desktop.)
TEST(UpdateTipsTest, OnlyTheMandatoryOfferIgnoresEscape)
{
    // Type 3 is the offer that must be answered; type 1 stands for the others.
    for (const int type : {3, 1}) {
        SCOPED_TRACE(type);
        UpdateTips offer(nullptr, QStringLiteral("3.0.0.1"), QStringLiteral("修复若干问题"), QStringLiteral("gb"));
        offer.m_updateType = type;
        offer.updateUI();
        offer.show();
        QSignalSpy cancelled(&offer, &UpdateTips::cancelUpdate);
        QSignalSpy closing(&offer, &UpdateTips::closeApplication);
        QTest::keyClick(&offer, Qt::Key_Escape);
        EXPECT_EQ(offer.isVisible(), type == 3);
        // Counts cannot be negative, so a sum of 0 means neither signal fired. That holds for type
        // 1 too: Escape closes that offer without reporting an answer.
        EXPECT_EQ(cancelled.count() + closing.count(), 0);
    }
}

TEST(UpdateTipsFormTest, FormAndLongDescriptionScrollsOnlyVertically)
{
    // No fixture runs for this suite, so the images are registered here, ahead of the constructor;
    // label_4's pixmap is checked below.
    resources::initImages();
    QString longText;
    // 40 copies of a 19-character sentence make 760 characters without a space or line break, so
    // wrapping has to break between the Chinese characters.
    for (int i = 0; i < 40; ++i)
        longText += QStringLiteral("本次更新修复了若干问题并提升了稳定性。");
    UpdateTips offer(nullptr, QStringLiteral("3"), longText, QStringLiteral("gb"));
    EXPECT_EQ(offer.objectName(), QStringLiteral("UpdateTips"));
    EXPECT_TRUE(offer.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(offer.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The offer may appear above other windows, but showing it must not take the keyboard focus
    // from the one in use.
    EXPECT_TRUE(offer.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(child<QLabel>(offer, "label_3")->text(), QStringLiteral("检测到可用更新"));
    // The service's description is text, never markup.
    EXPECT_EQ(child<QLabel>(offer, "label_2")->textFormat(), Qt::PlainText);
    EXPECT_FALSE(child<QLabel>(offer, "label_4")->pixmap(Qt::ReturnByValue).isNull());
    // Read before the resize and relative to the button's parent: it covers x 380 to 470 and y 278
    // to 309.
    EXPECT_EQ(child<QPushButton>(offer, "buttonSure")->geometry(), QRect(380, 278, 91, 32));
    offer.resize(480, 320);
    offer.show();
    QScrollArea *area = child<QScrollArea>(offer, "scrollArea");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->size(), QSize(400, 80));
    // The scroll range is known only after the layout has run, so it is polled instead of read
    // once. A maximum above 0 means the text is taller than the area's viewport.
    ASSERT_TRUE(testsupport::waitUntil([&] { return area->verticalScrollBar()->maximum() > 0; }, 10000));
    // The policy alone would merely hide the bar and could leave lines cut off; a maximum of 0
    // shows that the text really wraps to the width.
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// Every text of a window, shown at the size the main window gives it: inside the window and
// whole (a label that wraps needs no more lines than it has room for); what scrolls is left out.
void expectTextsFit(QWidget &window, const std::string &what)
{
    SCOPED_TRACE(what);
    window.show();
    // Delivers the pending show and layout events, so that the sizes measured below are the final
    // ones.
    QApplication::processEvents();
    const QRect area = window.rect();
    for (QLabel *label : window.findChildren<QLabel *>()) {
        bool scrolls = false;
        // Climbs from the label towards the window and notes a scroll area on the way. A label
        // inside one may rightly be larger than the window.
        for (QWidget *w = label->parentWidget(); w && w != &window; w = w->parentWidget())
            scrolls = scrolls || qobject_cast<QScrollArea *>(w);
        // isVisibleTo() asks whether the label would show along with the window, so one hidden on
        // purpose is skipped.
        if (label->text().isEmpty() || !label->isVisibleTo(&window) || scrolls)
            continue;
        SCOPED_TRACE(label->objectName().toStdString() + " " + label->text().toStdString());
        // A label's own position is relative to its parent, so it is mapped to the window before
        // the two rectangles are compared.
        EXPECT_TRUE(area.contains(QRect(label->mapTo(&window, QPoint(0, 0)), label->size())));
        const QRect room = label->contentsRect();
        if (label->wordWrap()) {
            // Asks how tall the text becomes when wrapped at the present width. More than the
            // present height would mean that lines are cut off.
            EXPECT_LE(label->heightForWidth(label->width()), label->height());
        } else {
            // The size hint already includes margins and frame, so it is held against the full
            // width. The bare font height on the next line is held against the contents rectangle,
            // which excludes them.
            EXPECT_LE(label->sizeHint().width(), label->width());
            EXPECT_LE(label->fontMetrics().height(), room.height());
        }
    }
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(&window))
            continue;
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_TRUE(area.contains(QRect(button->mapTo(&window, QPoint(0, 0)), button->size())));
        // 8 pixels are kept free beside the text: a button 91 wide, such as the offer's
        // buttonSure, takes a text of at most 83.
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + 8, button->width());
        EXPECT_LE(button->fontMetrics().height(), button->height());
    }
}

// All three channels must exceed 250: 251, 251, 251 counts as white, while a single channel at 250
// is enough for a drawn pixel. Alpha is not looked at.
bool isWhite(QRgb pixel)
{
    return qRed(pixel) > 250 && qGreen(pixel) > 250 && qBlue(pixel) > 250;
}

TEST(UpdateWindowsLayoutTest, TextsFitAtTheMainWindowsSizes)
{
    resources::initImages();
    for (const char *locale : {"gb", "zh-TW", "en-US"}) {
        // A long version number, 14 characters, puts the version line under more strain than the
        // short ones used elsewhere.
        UpdateTips offer(nullptr, QStringLiteral("10.20.300.4000"), QStringLiteral("修复了若干问题。"), QLatin1String(locale));
        for (const int type : {1, 3}) {
            // The same offer is switched from type 1 to type 3 after it has been shown, so
            // updateUI() must also work on a visible window.
            offer.m_updateType = type;
            offer.updateUI();
            offer.resize(480, 320);
            expectTextsFit(offer, std::string("offer ") + locale + " type " + std::to_string(type));
        }
        // download() is not called, so what is measured are the texts set by the constructor.
        UpdatePkgDownloadWindow download(nullptr, QLatin1String(locale));
        download.resize(480, 320);
        expectTextsFit(download, std::string("download ") + locale);
    }
    for (const char *message : {"当前客户端版本已不可使用，请您重新下载安装我行网银新版客户端。",
                                "当前客户端版本已不可使用，请进行升级。", "完整性校验失败，请修复后使用"}) {
        // The last of the three messages puts the notice into repair mode, so both of its button
        // texts are measured.
        VersionDisabled notice(nullptr, QString::fromUtf8(message), QStringLiteral("gb"));
        notice.resize(400, 160);
        expectTextsFit(notice, message);
    }
}

// What the frame's style once took away from its children: the offer's two rules and its edge,
// and the progress bar's track.
TEST(UpdateWindowsLayoutTest, RulesEdgesAndTheProgressTrackAreDrawn)
{
    resources::initImages();
    UpdateTips offer(nullptr, QStringLiteral("2.0"), QString(), QStringLiteral("gb"));
    offer.resize(480, 320);
    offer.show();
    // Renders the window into an image. Its pixel coordinates equal widget coordinates at a device
    // pixel ratio of 1.
    const QImage picture = offer.grab().toImage();
    for (const char *rule : {"line", "line_2"}) {
        const QWidget *line = child<QWidget>(offer, rule);
        ASSERT_NE(line, nullptr);
        // Samples the middle of the 480-pixel width, on the top row of the rule as seen from the
        // window.
        EXPECT_FALSE(isWhite(picture.pixel(240, line->mapTo(&offer, QPoint(0, 0)).y()))) << rule;
    }
    // With a width of 480 the columns run from 0 to 479, so these are the outermost ones.
    EXPECT_FALSE(isWhite(picture.pixel(0, 100)));    // left edge
    EXPECT_FALSE(isWhite(picture.pixel(479, 100)));  // right edge

    UpdatePkgDownloadWindow download(nullptr, QStringLiteral("gb"));
    download.resize(480, 320);
    download.show();
    auto *bar = child<QProgressBar>(download, "progressBar");
    ASSERT_NE(bar, nullptr);
    // At value 0 of 100 no filled part covers the track.
    bar->setRange(0, 100);
    bar->setValue(0);
    // The bar is grabbed alone, so x counts from its own left edge. The samples lie 4 pixels in
    // from either end and a quarter of the way along.
    const QImage track = bar->grab().toImage();
    // Nothing downloaded yet: the empty track shows from end to end, not white.
    for (const int x : {4, bar->width() / 4, bar->width() - 5})
        EXPECT_FALSE(isWhite(track.pixel(x, bar->height() / 2))) << x;
}

TEST(VersionDisabledTest, EscapeDoesNotPutTheNoticeAway)
{
    VersionDisabled notice(nullptr, QStringLiteral("当前客户端版本已不可使用，请进行升级。"), QStringLiteral("gb"));
    // Set before show(), because a change of modality takes effect only when a window is next
    // shown.
    notice.setModal(true);
    notice.show();
    QSignalSpy download(&notice, &VersionDisabled::versionDisabledClick);
    QSignalSpy cancelled(&notice, &VersionDisabled::versionDisabledCancel);
    QTest::keyClick(&notice, Qt::Key_Escape);
    // Visibility is the telling check: the result is 0 both for an untouched dialog and for a
    // rejected one.
    EXPECT_TRUE(notice.isVisible());
    EXPECT_EQ(notice.result(), 0);
    EXPECT_EQ(download.count() + cancelled.count(), 0);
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
    // Cancel goes first because it reports and leaves the notice up; the other button then hides
    // it.
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_TRUE(notice.isVisible());
    QTest::mouseClick(sure, Qt::LeftButton);
    EXPECT_EQ(download.count(), 1);
    // buttonSure serves both modes with different signals, so the repair signal must stay silent
    // here.
    EXPECT_EQ(repair.count(), 0);
    EXPECT_FALSE(notice.isVisible());
}

TEST(VersionDisabledTest, RepairMessageTurnsTheNoticeIntoRepair)
{
    VersionDisabled notice(nullptr, QStringLiteral("完整性校验失败，请修复后使用"), QStringLiteral("gb"));
    notice.show();
    // The constructor's message alone selects this mode; the test calls no setter for it.
    EXPECT_TRUE(notice.isRepairMode());
    QPushButton *sure = child<QPushButton>(notice, "buttonSure");
    ASSERT_NE(sure, nullptr);
    EXPECT_EQ(sure->text(), QStringLiteral("修复"));
    QSignalSpy download(&notice, &VersionDisabled::versionDisabledClick);
    QSignalSpy repair(&notice, &VersionDisabled::repairClientClick);
    QTest::mouseClick(sure, Qt::LeftButton);
    EXPECT_EQ(repair.count(), 1);
    EXPECT_EQ(download.count(), 0);
    // Unlike the download click, the repair click leaves the notice on screen.
    EXPECT_TRUE(notice.isVisible());
}

}  // namespace
