// The main window against a recording context that makes real pages through the engine's
// page API (offscreen, pages on about:blank only).
#include "apps/ebank/ebank_ui/mainwindow/ebankviewimpl.h"

#include "apps/ebank/ebank_ui/context/browsercontext.h"
#include "apps/ebank/ebank_ui/forms/searchform.h"
#include "apps/ebank/ebank_ui/pagewindow/recordingcontext_test.h"
#include "apps/ebank/services/config/config.h"
#include "apps/ebank/services/config/datapaths.h"
#include "apps/ebank/services/pubfunc/pubfunc.h"
#include "platform/logger/filelogger.h"
#include "testsupport/test_environment.h"
#include "vennic/browser/browser_delegate.h"
#include "vennic/browser/kov_browser_host.h"
#include "testsupport/settings_environment.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Both the settings below and the blocked-navigation test take the address from this one constant,
// so the expected and the configured page cannot drift apart.
const char kFrontPage[] = "http://127.0.0.1:9/front";

::testing::Environment *const settingsEnvironment = ::testing::AddGlobalTestEnvironment(
    new testsupport::SettingsEnvironment(QByteArray("blockedNavigationPageUrl=") + kFrontPage + "\n"));

using windowtest::Call;
using windowtest::FakeDialog;
using RecordingContext = windowtest::RecordingContext<EBankViewImpl>;

// Gives an empty string when the file cannot be opened, so a missing log shows up as a failed
// contains() check.
QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Gives each test a window of its own with its own recording context. Config and the log files are
// shared by the whole process, so tests that change them put them back or start from a known state
// themselves.
class EBankViewImplTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The window takes the context in its constructor, and the context learns of the window
        // only afterwards. That order works because the window asks for its page on a later turn
        // of the event loop, not while it is being built.
        view.reset(new EBankViewImpl(&context));
        context.view = view.get();
    }
    void TearDown() override
    {
        // Cleared first so that the context holds no pointer to a window that is being destroyed.
        context.view = nullptr;
        view.reset();
    }

    // Pages are placed inside this host widget, so its size is what the recorded page rectangles
    // are compared with.
    QSize hostSize() const { return view->GetContanierHandle()->size(); }

    void sendMouse(QEvent::Type type, Qt::MouseButton button, const QPoint &global)
    {
        // Qt keeps the button that caused an event apart from the buttons held during it. A left
        // press or move therefore carries LeftButton in both, while a release reports that nothing
        // is held any more.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        // The local position is worked out from the global one at the moment of sending, because a
        // drag moves the window between two events.
        QMouseEvent event(type, view->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        // sendEvent() delivers before it returns, so a test can check the window's position on the
        // next line.
        QApplication::sendEvent(view.get(), &event);
    }

    // Declared before the window, so it is destroyed after it: the window keeps a pointer to the
    // context.
    RecordingContext context;
    std::unique_ptr<EBankViewImpl> view;
};

}  // namespace

TEST_F(EBankViewImplTest, ConstructionOpensSettingsAndLogAndPlacesTheWindow)
{
    EXPECT_TRUE(QFile::exists(DataPaths::settingsFile()));
    EXPECT_EQ(Config::GetInstance()->getItem(QStringLiteral("Locale")), QStringLiteral("gb"));

    const QString log = readFile(DataPaths::logFile(QDate::currentDate()));
    EXPECT_TRUE(log.contains(QStringLiteral("[INFO] MainWindow Show (EBankViewImpl@ebankviewimpl.cpp:")))
        << log.toStdString();

    // The window takes three quarters of the desktop and leaves an eighth free on each side. A
    // desktop of 1600 by 800 gives a window at (200, 100) of 1200 by 600.
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    EXPECT_EQ(view->geometry(), QRect(desktop.width() / 8, desktop.height() / 8, 3 * desktop.width() / 4,
                                      3 * desktop.height() / 4));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Dorvan银行网上银行客户端"));
    EXPECT_TRUE(view->isVisible());

    ASSERT_NE(view->GetContanierHandle(), nullptr);
    EXPECT_TRUE(view->isAncestorOf(view->GetContanierHandle()));
    EXPECT_EQ(hostSize().width(), view->width());

    ASSERT_NE(view->searchBar(), nullptr);
    EXPECT_FALSE(view->searchBar()->isVisible());
    EXPECT_TRUE(view->isAncestorOf(view->searchBar()));

    // The construction step is on the time line.
    pubFunc::GetInstance()->SetTimeLineInfoFinal();
    const QString timeLine = readFile(DataPaths::timeLineFile());
    EXPECT_TRUE(timeLine.contains(QStringLiteral("\"nodeDesc\" : \"other utilities\""))) << timeLine.toStdString();

    // The page is asked for on the next turn of the event loop, before its address is known.
    EXPECT_TRUE(context.calls.empty());
    // ShowPage is the last step of making the page, so once it is recorded the NewPage call can be
    // counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !context.callsNamed("ShowPage").empty(); }, 10000));
    ASSERT_EQ(context.callsNamed("NewPage").size(), 1u);
    // Nobody called LoadUrl(), so the page is created without an address.
    EXPECT_EQ(context.callsNamed("NewPage").front().url, std::wstring());
    EXPECT_EQ(context.callsNamed("NewPage").front().handle, view->GetContanierHandle());
}

TEST_F(EBankViewImplTest, LoadUrlCreatesThePageLaterThenNavigatesIt)
{
    // Without a page the window just remembers the address, and the page creation that is already
    // queued picks it up.
    view->LoadUrl(L"https://ebank.example.test/home/index.html");
    EXPECT_TRUE(context.callsNamed("NewPage").empty());  // not before the loop runs

    // A timed-out wait gives -1, so the next assertion ends the test before anything reads the
    // front of an empty list.
    const int id = QTest::qWaitFor([&] { return !context.callsNamed("ShowPage").empty(); }, 10000)
                       ? context.callsNamed("ShowPage").front().id
                       : -1;
    ASSERT_GE(id, 0);
    const std::vector<Call> created = context.callsNamed("NewPage");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].handle, view->GetContanierHandle());
    EXPECT_EQ(created[0].url, L"https://ebank.example.test/home/index.html");
    EXPECT_FALSE(created[0].flag);
    EXPECT_EQ(created[0].id, id);
    // The rectangle is in the host's own coordinates: the page starts at (0, 0) and fills it.
    EXPECT_EQ(context.callsNamed("ShowPage").front().rect, QRect(QPoint(0, 0), hostSize()));

    // Now the page exists, so the load goes straight to it; the call is checked without running
    // the event loop.
    view->LoadUrl(L"https://ebank.example.test/pbank/");
    const std::vector<Call> loads = context.callsNamed("LoadURL");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].id, id);
    EXPECT_EQ(loads[0].url, L"https://ebank.example.test/pbank/");
    // Leaves time for a second page to be created by mistake, which the count below would show.
    QTest::qWait(150);
    EXPECT_EQ(context.callsNamed("NewPage").size(), 1u);
}

TEST_F(EBankViewImplTest, LoadsBeforeThePageExistsGiveItTheLastAddress)
{
    // Neither call runs the event loop, so both come before the page and the second address
    // replaces the first.
    view->LoadUrl(L"about:blank#first");
    view->LoadUrl(L"about:blank#last");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !context.callsNamed("ShowPage").empty(); }, 10000));
    // A second queued creation would arrive in this extra time.
    QTest::qWait(50);
    ASSERT_EQ(context.callsNamed("NewPage").size(), 1u);
    EXPECT_EQ(context.callsNamed("NewPage").front().url, L"about:blank#last");

    view->LoadUrl(L"about:blank#next");
    ASSERT_EQ(context.callsNamed("LoadURL").size(), 1u);
    EXPECT_EQ(context.callsNamed("LoadURL").front().id, context.callsNamed("ShowPage").front().id);
}

TEST_F(EBankViewImplTest, OnlyTheWindowsOwnClosedPageClosesTheWindow)
{
    // This page is the window's own until the next one is reported for the same host; after that
    // its closing must leave the window open.
    const int first = context.createPage();
    // A page the engine reports later for the window's host becomes the window's page.
    const int second = context.NewPage(view->GetContanierHandle(), L"about:blank", false);
    ASSERT_NE(first, second);
    ASSERT_EQ(context.callsNamed("ShowPage").back().id, second);

    // A fatal failure inside the helper returns from the helper alone; this wrapper makes it end
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(context.expectWindowGoesWithPageOnly(first, second));

    // The window has no page now: a load asks for a new one instead of navigating.
    view->LoadUrl(L"about:blank");
    // The load is remembered for a page still to come, as before the first page existed.
    EXPECT_TRUE(context.callsNamed("LoadURL").empty());
}

TEST_F(EBankViewImplTest, ResizePlacesThePageAnew)
{
    view->resize(900, 650);
    EXPECT_TRUE(context.callsNamed("InvalidateView").empty());  // no page, nothing to place

    const int id = context.createPage();
    ASSERT_GE(id, 0);
    view->resize(1000, 700);
    // One resize may place the page more than once while the layout settles, so the last placement
    // is the one that has to match.
    const std::vector<Call> placed = context.callsNamed("InvalidateView");
    ASSERT_FALSE(placed.empty());
    EXPECT_EQ(placed.back().id, id);
    EXPECT_EQ(placed.back().rect, QRect(0, 0, 1000, hostSize().height()));
    EXPECT_EQ(hostSize().width(), 1000);
    // The host reaches from the top of the central widget to the bottom of the window. With the
    // central widget at y 22, a window 700 high leaves 678 for the host.
    EXPECT_EQ(hostSize().height(), view->height() - view->centralWidget()->y());
}

// The rules themselves are PageWindow's (pagewindow_test.cpp).
TEST_F(EBankViewImplTest, DownloadsAreSavedInTheSetFolder)
{
    // Config is one object for the whole process, so the value set here is cleared again at the
    // end of the test.
    Config::GetInstance()->setItem(QStringLiteral("downloadPath"), QStringLiteral("/tmp/dl"));
    // The suggested name loses its parent step: "../a.pdf" is saved as a.pdf inside the folder,
    // not beside it.
    EXPECT_EQ(view->GetSaveFilePath(L"../a.pdf"), L"/tmp/dl/a.pdf");
    Config::GetInstance()->setItem(QStringLiteral("downloadPath"), QString());
}

// The bar shows between the menu bar and the page, covering neither: the page moves down and is
// placed anew, and comes back when the bar closes.
TEST_F(EBankViewImplTest, FindKeyShowsTheSearchBarAboveThePage)
{
    const int id = context.createPage();
    ASSERT_GE(id, 0);
    searchForm *bar = view->searchBar();
    ASSERT_NE(bar, nullptr);
    QWidget *host = view->GetContanierHandle();
    // The height without the bar, needed twice: the open bar must make the host smaller, and
    // closing it must restore exactly this value.
    const int fullHeight = hostSize().height();
    // Key code 71 must leave the bar hidden; 70, sent below, is the one that opens it.
    view->OnKeyboardEmitted(nullptr, 71);
    EXPECT_FALSE(bar->isVisible());

    // Drops the calls made while the page was created, so an InvalidateView found below was caused
    // by the bar.
    context.calls.clear();
    view->OnKeyboardEmitted(nullptr, 70);
    EXPECT_TRUE(bar->isVisible());
    // The bar is visible at once, but the layout gives the host its new height on a later turn of
    // the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hostSize().height() < fullHeight; }, 5000));
    // Both rectangles are mapped to the window, since positions relative to different parents
    // could not be compared.
    const QRect barArea(bar->mapTo(view.get(), QPoint(0, 0)), bar->size());
    const QRect pageArea(host->mapTo(view.get(), QPoint(0, 0)), host->size());
    // QRect::bottom() is the last row inside the rectangle. A menu bar of height 22 at y 0 has
    // bottom 21, so the search bar may start at 22.
    EXPECT_GE(barArea.top(), view->menuBar()->geometry().bottom() + 1);
    EXPECT_GE(pageArea.top(), barArea.bottom() + 1);
    // The page gives up its height at the top; its lower edge stays on the window's.
    EXPECT_EQ(pageArea.bottom(), view->rect().bottom());
    ASSERT_FALSE(context.callsNamed("InvalidateView").empty());
    EXPECT_EQ(context.callsNamed("InvalidateView").back().rect, QRect(QPoint(0, 0), hostSize()));

    QTest::keyClick(bar, Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return hostSize().height() == fullHeight; }, 5000));
    EXPECT_EQ(context.callsNamed("InvalidateView").back().rect, QRect(QPoint(0, 0), hostSize()));
}

TEST_F(EBankViewImplTest, BlockedNavigationShowsTheFrontPageInTheSamePage)
{
    const int id = context.createPage();
    ASSERT_GE(id, 0);
    ASSERT_TRUE(context.lastBrowser);
    // Leaves just the calls that the two blocked requests cause, so they can be counted exactly.
    context.calls.clear();

    // The blocked address, its data and its type are dropped: the same page is sent to the
    // configured front page instead.
    EXPECT_TRUE(view->OnNavigateBlocked(context.lastBrowser, L"https://blocked.test/", "a=1", "text/plain"));
    const std::vector<Call> loads = context.callsNamed("LoadURL");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].id, id);
    EXPECT_EQ(QString::fromStdWString(loads[0].url), QString::fromLatin1(kFrontPage));

    EXPECT_TRUE(view->OnNewPageBlocked(context.lastBrowser, L"https://elsewhere.test/"));
    // The one call is still the LoadURL from above. A blocked new page is handled without opening
    // or loading anything.
    EXPECT_EQ(context.calls.size(), 1u);
}

TEST_F(EBankViewImplTest, RightButtonDragDoesNotMoveTheWindowLeftButtonDoes)
{
    // For a top-level window geometry() is in screen coordinates, which is what sendMouse()
    // expects.
    const QPoint start = view->geometry().center();
    const QPoint origin = view->pos();

    sendMouse(QEvent::MouseButtonPress, Qt::RightButton, start);
    sendMouse(QEvent::MouseMove, Qt::RightButton, start + QPoint(40, 15));
    sendMouse(QEvent::MouseButtonRelease, Qt::RightButton, start + QPoint(40, 15));
    EXPECT_EQ(view->pos(), origin);

    sendMouse(QEvent::MouseButtonPress, Qt::LeftButton, start);
    sendMouse(QEvent::MouseMove, Qt::LeftButton, start + QPoint(40, 15));
    // The window moves by as much as the pointer did: 40 to the right and 15 down.
    EXPECT_EQ(view->pos(), origin + QPoint(40, 15));
    sendMouse(QEvent::MouseButtonRelease, Qt::LeftButton, start + QPoint(40, 15));
    // A move with no button held, after the release. A drag that had not ended would carry the
    // window to origin plus (90, 90).
    sendMouse(QEvent::MouseMove, Qt::NoButton, start + QPoint(90, 90));
    EXPECT_EQ(view->pos(), origin + QPoint(40, 15));
}

TEST_F(EBankViewImplTest, ShowMaxWindowMaximisesOnlyWhileTheToggleSaysNormal)
{
    emit view->showMaxWindow();
    EXPECT_TRUE(view->windowState() & Qt::WindowMaximized);
    // Restores the window without going through the toggle, so the toggle's own state still says
    // normal.
    view->showNormal();

    view->on_MaxAndNormal_Changed();  // maximises and marks the window as not normal
    EXPECT_TRUE(view->windowState() & Qt::WindowMaximized);
    view->showNormal();
    // The window is in fact normal here, but the toggle says it is not, and the toggle decides:
    // the signal does nothing.
    emit view->showMaxWindow();
    EXPECT_FALSE(view->windowState() & Qt::WindowMaximized);

    view->on_MaxAndNormal_Changed();  // back to normal
    EXPECT_FALSE(view->windowState() & Qt::WindowMaximized);
    emit view->showMaxWindow();
    EXPECT_TRUE(view->windowState() & Qt::WindowMaximized);
}

TEST_F(EBankViewImplTest, TheSearchBarGoesWithItsWindow)
{
    // QPointer turns null when the bar is destroyed, which shows that the window owned it even
    // after it had been opened.
    const QPointer<searchForm> bar = view->searchBar();
    ASSERT_FALSE(bar.isNull());
    view->OnKeyboardEmitted(nullptr, 70);
    context.view = nullptr;
    view.reset();
    EXPECT_TRUE(bar.isNull());
}

// Log retention a page stored ("logsSaveDays") holds from the next start of the main window:
// that many rolled log files are kept.
TEST_F(EBankViewImplTest, StoredLogRetentionKeepsThatManyRolledFiles)
{
    // Set before the window is built, because the count is taken over when the main window starts.
    Config::GetInstance()->setItem(QStringLiteral("logsSaveDays"), QStringLiteral("2"));
    context.view = nullptr;
    // The new window is built before reset() deletes the old one, so for a moment both exist. The
    // context points at neither until the next line.
    view.reset(new EBankViewImpl(&context));
    context.view = view.get();
    Config::GetInstance()->setItem(QStringLiteral("logsSaveDays"), QString());

    const QString path = DataPaths::logFile(QDate::currentDate());
    // Just the 1000 characters of text are counted below; what the logger adds to a record makes
    // the file grow faster still, so the rolls are certain to happen.
    const QString record(1000, QLatin1Char('x'));
    // Five roll sizes of records: more rolls than files kept.
    for (qint64 written = 0; written < 5 * logger::FileLogger::kDefaultRollSize; written += record.size())
        logger::FileLogger::log(logger::Level::Info, record, "test", __FILE__, __LINE__);
    // With a count of 2, the files numbered 1 and 2 exist and number 3 never stays.
    EXPECT_TRUE(QFile::exists(logger::FileLogger::rolledFilePath(path, 1)));
    EXPECT_TRUE(QFile::exists(logger::FileLogger::rolledFilePath(path, 2)));
    EXPECT_FALSE(QFile::exists(logger::FileLogger::rolledFilePath(path, 3)));
}

// A count already in the file is bounded as pages' counts are (0 to 365), whatever put it there,
// and a roll under a count of two thousand million takes what the rolled files there take.
TEST_F(EBankViewImplTest, AStoredLogRetentionIsBoundedWhereItIsRead)
{
    const QString path = DataPaths::logFile(QDate::currentDate());
    // Covers a value at the 32-bit limit, one beyond it, the bound itself, one just below it, a
    // negative number and text. The last two keep nothing.
    const struct {
        const char *stored;
        int highestKept;   // 0: no rolled file
    } cases[] = {{"2147483647", 365}, {"99999999999", 365}, {"365", 365}, {"364", 364}, {"-5", 0}, {"many", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        // Rolled files an earlier run left, more than may be kept.
        for (const QString &name : QDir(DataPaths::dataFolder()).entryList({QStringLiteral("client-*.log*")}))
            QFile::remove(DataPaths::dataFolder() + QLatin1Char('/') + name);
        // 400 files are more than the bound of 365, so files on both sides of the limit exist
        // before the roll. What is missing afterwards was removed by it.
        for (int n = 1; n <= 400; ++n) {
            QFile rolled(logger::FileLogger::rolledFilePath(path, n));
            ASSERT_TRUE(rolled.open(QIODevice::WriteOnly));
        }
        Config::GetInstance()->setItem(QStringLiteral("logsSaveDays"), QLatin1String(c.stored));
        context.view = nullptr;
        view.reset(new EBankViewImpl(&context));
        context.view = view.get();
        Config::GetInstance()->setItem(QStringLiteral("logsSaveDays"), QString());

        const QString record(1000, QLatin1Char('x'));
        // At least one full roll size of text, enough to make the log roll once, which is when the
        // surplus files go.
        for (qint64 written = 0; written < logger::FileLogger::kDefaultRollSize; written += record.size())
            logger::FileLogger::log(logger::Level::Info, record, "test", __FILE__, __LINE__);
        // A count of 0 leaves no highest rolled file to look for.
        if (c.highestKept > 0) {
            EXPECT_TRUE(QFile::exists(logger::FileLogger::rolledFilePath(path, c.highestKept)));
        }
        // The first number past the limit must be gone: a stored 364 leaves file 364 and removes
        // 365, and "-5" removes even file 1.
        EXPECT_FALSE(QFile::exists(logger::FileLogger::rolledFilePath(path, c.highestKept + 1)));
    }
}
