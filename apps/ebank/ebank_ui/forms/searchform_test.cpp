/*
 * Drives the search bar as a user would, with mouse clicks and key events on its child widgets,
 * and counts the signals that come out. Signal spies record each emission with its arguments, so
 * the tests can tell a missing signal from a repeated one. The form's geometry and texts are
 * pinned down as well, since the window that holds the bar reserves a strip for it.
 */
#include "apps/ebank/ebank_ui/forms/searchform.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A shown bar with its three controls looked up by object name. A name that finds nothing leaves a
// null pointer; FormLayoutAndTexts asserts all three, while the other tests use them unchecked.
struct SearchBar
{
    SearchBar()
    {
        bar.show();
        edit = bar.findChild<QLineEdit *>(QStringLiteral("searchContent"));
        search = bar.findChild<QToolButton *>(QStringLiteral("toolsearch"));
        close = bar.findChild<QToolButton *>(QStringLiteral("toolClose"));
    }
    // Owns the controls below, so their pointers hold as long as this struct lives.
    searchForm bar;
    QLineEdit *edit = nullptr;
    QToolButton *search = nullptr;
    QToolButton *close = nullptr;
};

TEST(SearchFormTest, FormLayoutAndTexts)
{
    SearchBar s;
    ASSERT_TRUE(s.edit && s.search && s.close);
    EXPECT_EQ(s.bar.objectName(), QStringLiteral("searchForm"));
    EXPECT_EQ(s.bar.windowTitle(), QStringLiteral("Form"));
    // The constructor fixes the size that the form file gives, so the size, minimum and maximum
    // must agree.
    EXPECT_EQ(s.bar.size(), QSize(560, 50));
    // A strip of its window, not a window of its own over it.
    EXPECT_EQ(s.bar.minimumSize(), QSize(560, 50));
    EXPECT_EQ(s.bar.maximumSize(), QSize(560, 50));

    auto *row = s.bar.findChild<QWidget *>(QStringLiteral("horizontalWidget"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->geometry(), QRect(0, 0, 560, 50));
    auto *layout = row->findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout"));
    ASSERT_NE(layout, nullptr);
    // Asserted before the items are read, because itemAt returns null beyond the last item.
    ASSERT_EQ(layout->count(), 3);
    EXPECT_EQ(layout->itemAt(0)->widget(), s.edit);
    EXPECT_EQ(layout->itemAt(1)->widget(), s.search);
    EXPECT_EQ(layout->itemAt(2)->widget(), s.close);

    EXPECT_EQ(s.search->text(), QStringLiteral("搜索"));
    EXPECT_EQ(s.search->iconSize(), QSize(25, 25));
    EXPECT_EQ(s.close->text(), QStringLiteral("..."));
    EXPECT_EQ(s.close->iconSize(), QSize(25, 25));
    // The close picture comes from the compiled-in resources.
    EXPECT_FALSE(s.close->icon().pixmap(25, 25).isNull());
}

TEST(SearchFormTest, SearchButtonEmitsTheTypedTextOnlyWhenThereIsOne)
{
    SearchBar s;
    // Each entry of the spy is one emission, holding the list of its arguments; at(0).at(0) is the
    // first argument of the first one.
    QSignalSpy found(&s.bar, &searchForm::searchBrowserContent);

    QTest::mouseClick(s.search, Qt::LeftButton);  // empty text: nothing
    EXPECT_EQ(found.count(), 0);

    // Typed as key events; QTest::keyClicks handles ASCII only.
    QTest::sendKeyEvent(QTest::Click, s.edit, Qt::Key_unknown, QStringLiteral("转账"), Qt::NoModifier);
    // The text is appended at the cursor, behind the characters typed before it.
    QTest::keyClicks(s.edit, QStringLiteral(" abc"));
    QTest::mouseClick(s.search, Qt::LeftButton);
    ASSERT_EQ(found.count(), 1);
    EXPECT_EQ(found.at(0).at(0).toString(), QStringLiteral("转账 abc"));

    // Each click searches again with the text that stands; the text is kept.
    QTest::mouseClick(s.search, Qt::LeftButton);
    EXPECT_EQ(found.count(), 2);
    EXPECT_EQ(s.edit->text(), QStringLiteral("转账 abc"));
}

// Enter searches as the search button does; Escape closes as the close button does, also
// when the focus is on a button.
TEST(SearchFormTest, EnterSearchesAndEscapeCloses)
{
    SearchBar s;
    QSignalSpy found(&s.bar, &searchForm::searchBrowserContent);
    QSignalSpy stopped(&s.bar, &searchForm::stopSearching);
    QTest::keyClick(s.edit, Qt::Key_Return);  // empty text: nothing
    EXPECT_EQ(found.count(), 0);
    QTest::keyClicks(s.edit, QStringLiteral("abc"));
    QTest::keyClick(s.edit, Qt::Key_Return);
    // Key_Return is the main key and Key_Enter the one on the keypad. The line edit reports both
    // as returnPressed, hence two searches.
    QTest::keyClick(s.edit, Qt::Key_Enter);
    ASSERT_EQ(found.count(), 2);
    EXPECT_EQ(found.at(1).at(0).toString(), QStringLiteral("abc"));
    EXPECT_EQ(stopped.count(), 0);

    // The line edit does not handle Escape, so the event goes up to the bar's keyPressEvent.
    QTest::keyClick(s.edit, Qt::Key_Escape);
    EXPECT_FALSE(s.bar.isVisible());
    EXPECT_TRUE(s.edit->text().isEmpty());
    EXPECT_EQ(stopped.count(), 1);

    s.bar.show();
    // The event goes straight to the button and climbs to the bar from there, which shows that
    // closing does not depend on the line edit.
    QTest::keyClick(s.search, Qt::Key_Escape);
    EXPECT_FALSE(s.bar.isVisible());
    EXPECT_EQ(stopped.count(), 2);
    // Still the two searches from before: closing does not search, even with text typed.
    EXPECT_EQ(found.count(), 2);
}

TEST(SearchFormTest, CloseHidesEmptiesAndStopsOnce)
{
    SearchBar s;
    QSignalSpy stopped(&s.bar, &searchForm::stopSearching);
    QSignalSpy found(&s.bar, &searchForm::searchBrowserContent);
    QTest::keyClicks(s.edit, QStringLiteral("abc"));

    QTest::mouseClick(s.close, Qt::LeftButton);
    // Exactly one also rules out a slot connected twice, once by name and once by hand.
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(found.count(), 0);
    EXPECT_FALSE(s.bar.isVisible());
    EXPECT_TRUE(s.edit->text().isEmpty());
}

TEST(SearchFormTest, ShowWindowsShowsAndFocusesTheLineEdit)
{
    // Built without the helper struct, which would already have shown the bar.
    searchForm bar;
    auto *edit = bar.findChild<QLineEdit *>(QStringLiteral("searchContent"));
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("old"));
    bar.clearContent();
    EXPECT_TRUE(edit->text().isEmpty());

    EXPECT_FALSE(bar.isVisible());
    bar.showWindows();
    EXPECT_TRUE(bar.isVisible());
    // A widget has the keyboard focus only while its window is active, and activation comes from
    // the window system later, so the test waits before checking the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    EXPECT_TRUE(edit->hasFocus());
}

}  // namespace
