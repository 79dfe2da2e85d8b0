// The main window's close flow, menus, dialog pages, tray and download notices, against a
// recording context that makes real pages through the engine (offscreen, about:blank only)
// and scripted answers to the window's modal boxes.
#include "apps/ebank/ebank_ui/mainwindow/ebankviewimpl.h"

#include "apps/ebank/ebank_ui/context/browsercontext.h"
#include "apps/ebank/ebank_ui/context/popupviewinfo.h"
#include "apps/ebank/ebank_ui/forms/messagetips.h"
#include "apps/ebank/ebank_ui/forms/searchform.h"
#include "apps/ebank/ebank_ui/pagedialogs/pagedialogprovider.h"
#include "apps/ebank/ebank_ui/pagewindow/pagewindow.h"
#include "apps/ebank/ebank_ui/pagewindow/quitkey.h"
#include "apps/ebank/ebank_ui/pagewindow/recordingcontext_test.h"
#include "apps/ebank/services/config/config.h"
#include "vennic/browser/browser_delegate.h"
#include "vennic/browser/kov_browser_host.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using windowtest::Call;
using windowtest::FakeDialog;
using RecordingContext = windowtest::RecordingContext<EBankViewImpl>;

// Another window that shows pages, as a dialog or the tabbed window is.
class PlainWindow : public QWidget, public PageWindow
{
public:
    PlainWindow() : PageWindow(this) {}
    vennic::WindowHandle GetContanierHandle() override { return this; }
};

// Answers the window's question boxes with a scripted button and records each box.
class ScriptedQuestions : public ebank_ui::PageDialogProvider
{
public:
    std::vector<int> answers;  // consumed in order; the reject button once they run out
    std::vector<ebank_ui::QuestionBox> asked;
    void askQuestion(const ebank_ui::QuestionBox &box, std::function<void(int)> answered) override
    {
        asked.push_back(box);
        answered(asked.size() <= answers.size() ? answers[asked.size() - 1] : box.rejectButton);
    }
};

class EBankViewImplCloseFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.reset(new EBankViewImpl(&context));
        context.view = view.get();
        previous = ebank_ui::SetPageDialogProvider(&questions);
        ebank_ui::SetApplicationQuit([this] { ++applicationQuits; });
    }
    void TearDown() override
    {
        ebank_ui::SetApplicationQuit({});
        ebank_ui::SetPageDialogProvider(previous);
        context.view = nullptr;
        view.reset();
    }

    void setSettings(const char *quitMode, const char *cacheFlag)
    {
        Config::GetInstance()->setItem(QStringLiteral("QuitMode"), QString::fromUtf8(quitMode));
        Config::GetInstance()->setItem(QStringLiteral("cacheFlag"), QString::fromUtf8(cacheFlag));
    }

    // Sends a close request as the window system would; whether the window accepted it.
    bool sendClose()
    {
        QCloseEvent event;
        QApplication::sendEvent(view.get(), &event);
        return event.isAccepted();
    }

    RecordingContext context;
    ScriptedQuestions questions;
    ebank_ui::PageDialogProvider *previous = nullptr;
    int applicationQuits = 0;  // the application's quit path taken
    std::unique_ptr<EBankViewImpl> view;
};

}  // namespace

TEST_F(EBankViewImplCloseFlowTest, QuitModeMinimisesAndKeepsTheWindow)
{
    setSettings("1", "1");
    context.createPage();
    context.calls.clear();

    EXPECT_FALSE(sendClose());  // the window's own close button: no question
    EXPECT_TRUE(questions.asked.empty());
    EXPECT_TRUE(view->isMinimized());
    EXPECT_FALSE(view->searchBar()->isVisible());

    // The page's close request asks once, then minimises.
    view->showNormal();
    questions.answers = {QMessageBox::Yes};
    view->on_closeButton_clicked();
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_TRUE(view->isMinimized());
    EXPECT_TRUE(context.calls.empty());
}

// Ctrl+Q asks the quit question and quits on yes, also where closing only minimises; no stays.
// The key is the whole client's: it works from another window that shows pages (a dialog or the
// tabbed window), also while the main window is hidden behind the tabbed window, and yes ends
// every window, not the main window alone.
TEST_F(EBankViewImplCloseFlowTest, CtrlQAsksAndQuitsFromEveryWindowWhateverQuitModeSays)
{
    enum class From { MainWindow, OtherWindow, OtherWindowMainHidden };
    for (const char *quitMode : {"1", "0"}) {
        for (const From from : {From::MainWindow, From::OtherWindow, From::OtherWindowMainHidden}) {
            SCOPED_TRACE(std::string(quitMode) + " from " + std::to_string(int(from)));
            TearDown();
            SetUp();
            setSettings(quitMode, "0");
            questions.asked.clear();
            applicationQuits = 0;
            const int id = context.createPage();
            ASSERT_GE(id, 0);
            view->show();
            PlainWindow other;
            QWidget *keyWindow = view.get();
            if (from != From::MainWindow) {
                other.show();
                keyWindow = &other;
                if (from == From::OtherWindowMainHidden)
                    view->hide();
            }
            keyWindow->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(keyWindow));
            context.calls.clear();

            questions.answers = {QMessageBox::Cancel};
            QTest::keyClick(keyWindow, Qt::Key_Q, Qt::ControlModifier);
            ASSERT_EQ(questions.asked.size(), 1u);
            EXPECT_EQ(questions.asked[0].text, QStringLiteral("是否退出网银客户端？"));
            EXPECT_EQ(questions.asked[0].acceptText, QStringLiteral("是"));
            EXPECT_TRUE(context.calls.empty());
            EXPECT_FALSE(view->isMinimized());
            EXPECT_EQ(applicationQuits, 0);

            questions.answers.push_back(QMessageBox::Ok);
            QTest::keyClick(keyWindow, Qt::Key_Q, Qt::ControlModifier);
            ASSERT_EQ(questions.asked.size(), 2u);
            ASSERT_EQ(context.callsNamed("DelPage").size(), 1u);
            EXPECT_EQ(context.callsNamed("DelPage")[0].id, id);
            EXPECT_EQ(applicationQuits, 1);
            EXPECT_FALSE(view->isMinimized());
        }
    }
}

// The tray menu's 退出 runs the window's close flow: under "QuitMode" it minimises and asks
// nothing; otherwise it asks, and yes closes the page.
TEST_F(EBankViewImplCloseFlowTest, TrayQuitRunsTheCloseFlow)
{
    ASSERT_NE(view->trayMenu(), nullptr);
    const QList<QAction *> items = view->trayMenu()->actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), QStringLiteral("退出"));
    EXPECT_FALSE(items[0]->icon().isNull());

    setSettings("1", "1");
    const int id = context.createPage();
    view->show();
    context.calls.clear();
    items[0]->trigger();
    EXPECT_TRUE(questions.asked.empty());
    EXPECT_TRUE(view->isMinimized());
    EXPECT_TRUE(context.calls.empty());

    setSettings("0", "0");
    view->showNormal();
    questions.answers = {QMessageBox::Ok};
    items[0]->trigger();
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0].acceptText, QStringLiteral("是"));
    ASSERT_EQ(context.callsNamed("DelPage").size(), 1u);
    EXPECT_EQ(context.callsNamed("DelPage")[0].id, id);
    EXPECT_EQ(applicationQuits, 0) << "the close flow ends the main window alone";
}

// With "cacheFlag" set, a quit closes the dialogs at once but the page only once clearing has
// ended, however late the engine answers; every close or quit request meanwhile starts nothing:
// no question, no second clearing, no page closed early.
TEST_F(EBankViewImplCloseFlowTest, QuitClosesThePageOnlyAfterClearingEnded)
{
    setSettings("0", "1");
    const int id = context.createPage();
    view->show();
    view->on_settingButton_clicked();
    ASSERT_EQ(context.dialogs.size(), 1u);
    context.dialogs[0]->show();
    context.clearingAnswersLate = true;
    context.calls.clear();

    questions.answers = {QMessageBox::Ok};
    sendClose();
    ASSERT_EQ(questions.asked.size(), 1u);
    ASSERT_EQ(context.callsNamed("ClearCache").size(), 1u);
    EXPECT_EQ(context.callsNamed("ClearCache")[0].id, 4096);
    EXPECT_FALSE(context.dialogs[0]->isVisible());
    EXPECT_TRUE(context.callsNamed("DelPage").empty());

    questions.answers.push_back(QMessageBox::Ok);
    questions.answers.push_back(QMessageBox::Yes);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QTest::keyClick(view.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(sendClose());
    view->trayMenu()->actions()[0]->trigger();
    view->on_closeButton_clicked();
    QTest::qWait(50);  // anything a request left for the loop
    EXPECT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(context.callsNamed("ClearCache").size(), 1u);
    EXPECT_TRUE(context.callsNamed("DelPage").empty());
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(view->isMinimized());

    // The engine answers: now the page closes, once.
    ASSERT_EQ(context.clearingsWaiting.size(), 1u);
    context.clearingsWaiting[0]();
    ASSERT_EQ(context.callsNamed("DelPage").size(), 1u);
    EXPECT_EQ(context.callsNamed("DelPage")[0].id, id);
}

TEST_F(EBankViewImplCloseFlowTest, AnsweredQuestionsClosePageOrWindow)
{
    struct Case {
        const char *name;
        const char *cacheFlag;
        bool withPage;
        int answer;
        std::vector<std::string> calls;  // what the context is asked, in order
        bool hidden;  // the window left the screen at once (no page to close first)
    };
    const std::vector<Case> cases = {
        {"yes, page, cache cleared", "1", true, QMessageBox::Ok, {"ClearCache", "DelPage"}, false},
        {"yes, page, cache kept", " 1", true, QMessageBox::Ok, {"DelPage"}, false},
        {"yes, no page", "true", false, QMessageBox::Ok, {"CloseView"}, true},
        {"no", "1", true, QMessageBox::Cancel, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        setSettings("0", c.cacheFlag);
        const int id = c.withPage ? context.createPage() : -1;
        context.calls.clear();
        questions.asked.clear();
        questions.answers = {c.answer};

        view->show();
        // Answered later, by the box: the window system's request itself is always declined.
        EXPECT_FALSE(sendClose());
        EXPECT_EQ(view->isHidden(), c.hidden);
        ASSERT_EQ(questions.asked.size(), 1u);
        const ebank_ui::QuestionBox &box = questions.asked[0];
        EXPECT_EQ(box.text, QStringLiteral("是否退出网银客户端？"));
        EXPECT_EQ(box.title, QStringLiteral("温馨提示"));
        EXPECT_EQ(box.acceptButton, int(QMessageBox::Ok));
        EXPECT_EQ(box.acceptText, QStringLiteral("是"));
        EXPECT_EQ(box.rejectButton, int(QMessageBox::Cancel));
        EXPECT_EQ(box.rejectText, QStringLiteral("否"));
        EXPECT_EQ(box.defaultButton, int(QMessageBox::Ok));

        std::vector<std::string> names;
        for (const Call &call : context.calls)
            names.push_back(call.name);
        EXPECT_EQ(names, c.calls);
        for (const Call &call : context.calls) {
            if (call.name == "ClearCache") {
                EXPECT_EQ(call.id, 4096);
            } else if (call.name == "DelPage") {
                EXPECT_EQ(call.id, id);
            } else if (call.name == "CloseView") {
                EXPECT_EQ(call.handle, view->GetContanierHandle());
            }
        }
        EXPECT_EQ(view->searchBar() == nullptr || !view->searchBar()->isVisible(), true);
    }
}

TEST_F(EBankViewImplCloseFlowTest, PageCloseRequestAsksTwiceBeforeQuitting)
{
    setSettings("0", "0");
    const int id = context.createPage();
    context.calls.clear();

    // Declined first question: nothing happens.
    questions.answers = {QMessageBox::No};
    view->on_closeButton_clicked();
    EXPECT_EQ(questions.asked.size(), 1u);
    EXPECT_TRUE(context.calls.empty());
    EXPECT_TRUE(view->isVisible());

    // Confirmed, then the window's own question declined: the client keeps running.
    questions.asked.clear();
    questions.answers = {QMessageBox::Yes, QMessageBox::Cancel};
    view->on_closeButton_clicked();
    ASSERT_EQ(questions.asked.size(), 2u);
    EXPECT_EQ(questions.asked[0].title, QStringLiteral("温馨提示"));
    EXPECT_EQ(questions.asked[0].acceptText, QStringLiteral("确认"));
    EXPECT_EQ(questions.asked[0].rejectText, QStringLiteral("取消"));
    EXPECT_TRUE(questions.asked[0].fixedSize);
    EXPECT_EQ(questions.asked[1].acceptText, QStringLiteral("是"));
    EXPECT_TRUE(context.callsNamed("DelPage").empty());
    EXPECT_TRUE(view->isVisible());

    // Both confirmed: the page is closed.
    questions.asked.clear();
    questions.answers = {QMessageBox::Yes, QMessageBox::Ok};
    view->on_closeButton_clicked();
    EXPECT_EQ(questions.asked.size(), 2u);
    ASSERT_EQ(context.callsNamed("DelPage").size(), 1u);
    EXPECT_EQ(context.callsNamed("DelPage")[0].id, id);
}

TEST_F(EBankViewImplCloseFlowTest, CloseBrowserWithoutPageDoesNothing)
{
    view->CloseBrowser();
    EXPECT_TRUE(context.calls.empty());
}

TEST_F(EBankViewImplCloseFlowTest, QuitClosesTheDialogsStillOpen)
{
    setSettings("0", "0");
    view->on_settingButton_clicked();
    view->checkBankEnvPopWnd();
    view->on_downloadButton_clicked();
    view->showOneClickReassembly();
    ASSERT_EQ(context.dialogs.size(), 4u);
    for (const auto &dialog : context.dialogs)
        dialog->show();
    context.dialogs.erase(context.dialogs.begin() + 1);  // the monitor was closed by the user

    questions.answers = {QMessageBox::Ok};
    sendClose();
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_FALSE(context.dialogs[0]->isVisible());  // settings
    EXPECT_FALSE(context.dialogs[1]->isVisible());  // download manager
    EXPECT_TRUE(context.dialogs[2]->isVisible());   // one-click repair stays
}

TEST_F(EBankViewImplCloseFlowTest, MenuBarAndNavigation)
{
    QMenuBar *bar = view->menuBar();
    ASSERT_NE(bar, nullptr);
    QStringList menus;
    for (QAction *action : bar->actions())
        menus << action->text();
    EXPECT_EQ(menus, QStringList({"导航", "设置", "文件管理"}));
    QStringList navigation;
    for (QAction *action : bar->actions()[0]->menu()->actions())
        navigation << action->text();
    // Nothing quits past the close flow's questions: no quit item, no quit shortcut.
    EXPECT_EQ(navigation, QStringList({"返回", "刷新", "主页"}));
    for (QAction *menu : bar->actions()) {
        for (QAction *action : menu->menu()->actions())
            EXPECT_TRUE(action->shortcut().isEmpty() && action->menuRole() != QAction::QuitRole)
                << action->text().toStdString();
    }
    EXPECT_EQ(bar->actions()[1]->menu()->actions()[0]->text(), QStringLiteral("设置"));
    EXPECT_EQ(bar->actions()[2]->menu()->actions()[0]->text(), QStringLiteral("下载管理"));

    const int id = context.createPage();
    context.calls.clear();
    QAction *back = bar->actions()[0]->menu()->actions()[0];
    QAction *refresh = bar->actions()[0]->menu()->actions()[1];
    back->trigger();
    refresh->trigger();
    ASSERT_EQ(context.calls.size(), 2u);
    EXPECT_EQ(context.calls[0].name, "GoBack");
    EXPECT_EQ(context.calls[0].id, id);
    EXPECT_EQ(context.calls[1].name, "ReLoad");

    // Hidden behind the tabbed window: the signals drive that window instead.
    view->hide();
    context.calls.clear();
    QSignalSpy backs(view.get(), &EBankViewImpl::gobackSignal);
    QSignalSpy refreshes(view.get(), &EBankViewImpl::refreshSignal);
    QSignalSpy homes(view.get(), &EBankViewImpl::gohomeSignal);
    back->trigger();
    refresh->trigger();
    view->on_homeButton_clicked();
    EXPECT_EQ(backs.count() + refreshes.count() + homes.count(), 3);
    EXPECT_TRUE(context.calls.empty());
}

TEST_F(EBankViewImplCloseFlowTest, DialogPagesOpenOnceWithTheirSizes)
{
    const QSize desktop = QGuiApplication::primaryScreen()->virtualGeometry().size();
    const int w = desktop.width();
    const int h = desktop.height();

    view->on_settingButton_clicked();
    view->on_settingButton_clicked();  // shown again, not opened anew
    view->on_downloadButton_clicked();
    view->showOneClickReassembly();
    view->on_certManageButton_clicked();
    view->on_certManageButton_clicked();  // never kept: opened every time
    ASSERT_EQ(context.dialogs.size(), 5u);
    EXPECT_EQ(context.dialogs[0]->shownAgain, 1);
    for (const Call &call : context.callsNamed("CreateNewPopupView"))
        EXPECT_EQ(call.id, 5);

    struct Expected {
        const char *path;
        QRect rect;
    };
    const std::vector<Expected> expected = {
        {"/halvor/dist/settings.html", QRect(w / 2 - w / 4, h / 2 - h / 4, w / 2, h / 2)},
        {"/halvor/dist/download.html", QRect(w / 2 - 461, h / 2 - 232, 922, 464)},
        {"/halvor/dist/fixAll.html", QRect(w / 2 - 240, h / 2 - 116, 480, 232)},
        {"/halvor/dist/certificate.html", QRect(w / 2 - w / 4, h / 2 - h / 4, w / 2, h / 2)},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        const PopupViewInfo &info = context.dialogs[i]->info;
        EXPECT_EQ(QRect(info.x, info.y, info.width, info.height), expected[i].rect) << expected[i].path;
        EXPECT_TRUE(QString::fromStdWString(info.url).endsWith(expected[i].path)) << expected[i].path;
    }
    EXPECT_TRUE(QString::fromStdWString(context.dialogs[0]->info.url).startsWith("https://"));
    EXPECT_TRUE(QString::fromStdWString(context.dialogs[1]->info.url).startsWith("http://"));

    // A dialog closed by the user opens anew; the monitor's page command shows an open one.
    context.dialogs.erase(context.dialogs.begin());
    view->on_settingButton_clicked();
    view->checkBankEnvPopWnd();
    view->checkBankEnvPopWnd();
    EXPECT_EQ(context.callsNamed("CreateNewPopupView").size(), 7u);
    EXPECT_EQ(context.dialogs.back()->shownAgain, 1);
}

TEST_F(EBankViewImplCloseFlowTest, DownloadNotices)
{
    // Finished: "稍后查看" does nothing; "立即查看" opens the manager once, then shows it again.
    questions.answers = {QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Ok};
    view->showDownloadCompleteWnd();
    EXPECT_TRUE(context.dialogs.empty());
    view->showDownloadCompleteWnd();
    view->showDownloadCompleteWnd();
    ASSERT_EQ(questions.asked.size(), 3u);
    const ebank_ui::QuestionBox &box = questions.asked[0];
    EXPECT_EQ(box.title, QStringLiteral("温馨提示"));
    EXPECT_EQ(box.text, QStringLiteral("文件下载已完成，您可通过客户端左上角下载管理功能查看文件。"));
    EXPECT_EQ(box.acceptText, QStringLiteral("立即查看"));
    EXPECT_EQ(box.rejectText, QStringLiteral("稍后查看"));
    EXPECT_TRUE(box.noIcon);
    ASSERT_EQ(context.dialogs.size(), 1u);
    EXPECT_EQ(context.dialogs[0]->info.width, 922);
    EXPECT_EQ(context.dialogs[0]->shownAgain, 1);

    // With the tabbed window in front (the main window hidden) there are no menus to point to.
    view->hide();
    questions.answers = {QMessageBox::Cancel};
    questions.asked.clear();
    view->showDownloadCompleteWnd();
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0].text, QStringLiteral("文件下载已完成，您可点击“立即查看”打开下载管理查看文件。"));
    view->show();

    // Started: a toast in the work area's bottom-right corner.
    view->showStartDownloadWnd();
    const QList<MessageTips *> tips = view->findChildren<MessageTips *>();
    ASSERT_EQ(tips.size(), 1);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(tips[0]->pos(), QPoint(area.right() - tips[0]->width(), area.bottom() - tips[0]->height()));
}

TEST_F(EBankViewImplCloseFlowTest, TrayActivationShowsTheWindow)
{
    EXPECT_FALSE(view->windowIcon().isNull());
    view->hide();
    view->on_trayIcon_activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(view->isVisible());

    // Minimised, also from maximised: it comes back as it was left, and in front.
    for (const Qt::WindowStates left : {Qt::WindowStates(Qt::WindowNoState), Qt::WindowStates(Qt::WindowMaximized)}) {
        view->setWindowState(left);
        view->showMinimized();
        ASSERT_TRUE(view->isMinimized());
        view->on_trayIcon_activated(QSystemTrayIcon::Trigger);
        EXPECT_FALSE(view->isMinimized());
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(view->windowState() & Qt::WindowMaximized, left & Qt::WindowMaximized);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == view.get(); }, 5000));
    }
}
