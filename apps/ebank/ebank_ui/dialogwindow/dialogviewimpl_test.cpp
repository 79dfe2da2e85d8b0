// The dialog window against a recording context that makes real pages through the engine's
// page API (offscreen, pages on about:blank only).
#include "apps/ebank/ebank_ui/dialogwindow/dialogviewimpl.h"

#include "apps/ebank/ebank_ui/context/browsercontext.h"
#include "apps/ebank/ebank_ui/context/builtinpages.h"
#include "apps/ebank/ebank_ui/pagedialogs/pagedialogprovider.h"
#include "apps/ebank/ebank_ui/pagewindow/recordingcontext_test.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"
#include "apps/ebank/services/config/config.h"
#include "testsupport/settings_environment.h"
#include "testsupport/wait_until.h"
#include "vennic/client/frame.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QWebEnginePage>
#include <QWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const char kBankHost[] = "ebank.bank.test";
const std::wstring kEmptyReply = L"[\n]\n";

::testing::Environment *const settingsEnvironment =
    ::testing::AddGlobalTestEnvironment(new testsupport::SettingsEnvironment(
        QByteArray("trustedHosts=") + kBankHost + "\npreferredClientCertSerials=1057194439\n"));

using windowtest::Call;
using RecordingContext = windowtest::RecordingContext<DialogViewImpl>;

// Answers the page's dialogs without a user and records their parents.
class ScriptedDialogs : public ebank_ui::PageDialogProvider
{
public:
    std::vector<QString> asked;
    std::vector<QWidget *> parents;
    bool answerYes = true;
    QString answerText;
    QString answerPath;
    int chooserCalls = 0;

    QDialog *information(QWidget *parent, const QString &, const QString &text, std::function<void()> closed) override
    {
        asked.push_back("information:" + text);
        parents.push_back(parent);
        closed();
        return nullptr;
    }
    QDialog *question(QWidget *parent, const QString &, const QString &text,
                      std::function<void(bool)> answered) override
    {
        asked.push_back("question:" + text);
        parents.push_back(parent);
        answered(answerYes);
        return nullptr;
    }
    QDialog *getText(QWidget *parent, const QString &, const QString &label, const QString &text,
                     std::function<void(bool, const QString &)> answered) override
    {
        asked.push_back("getText:" + label + "/" + text);
        parents.push_back(parent);
        answered(true, answerText);
        return nullptr;
    }
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &startPath) override
    {
        asked.push_back("getSaveFileName:" + caption + "/" + startPath);
        parents.push_back(parent);
        return answerPath;
    }
    int chooseCertificate(const vennic::X509CertificateList &) override
    {
        ++chooserCalls;
        return -1;
    }
};

class DialogViewImplTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Config::GetInstance()->init();
        PopupViewInfo info{480, 232, 100, 50, L"http://cdn.example.test/halvor/dist/setting.html"};
        view.reset(new DialogViewImpl(info, &context));
        context.view = view.get();
    }
    void TearDown() override
    {
        context.view = nullptr;
        view.reset();
    }

    std::wstring command(const std::string &name, const std::wstring &args = L"[]")
    {
        std::wstring result;
        view->OnProcessMessageReceived(name, args, true, result);
        return result;
    }
    // Runs script in the page and waits until the page's title is title.
    bool titleAfter(int id, const QString &script, const std::wstring &title)
    {
        context.runScript(id, script);
        return QTest::qWaitFor([&] { return context.lastTitle == title; }, 10000);
    }
    QSize hostSize() const { return view->GetContanierHandle()->size(); }

    RecordingContext context;
    std::unique_ptr<DialogViewImpl> view;
};

}  // namespace

TEST_F(DialogViewImplTest, PlacedByItsInfoAndShownBeforeItHasAPage)
{
    EXPECT_EQ(view->geometry(), QRect(100, 50, 480, 232));
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->isWindow());
    EXPECT_TRUE(view->windowFlags().testFlag(Qt::FramelessWindowHint));
    ASSERT_NE(view->GetContanierHandle(), nullptr);
    EXPECT_TRUE(view->isAncestorOf(view->GetContanierHandle()));
    EXPECT_EQ(hostSize(), QSize(480, 232));
    EXPECT_EQ(view->GetBrowserContext(), &context);
    EXPECT_TRUE(context.callsNamed("NewPage").empty());  // nothing is loaded until asked
}

// A dialog window belongs to the window it was opened from (never stays on top of everything):
// the active window, or the visible main window when the active one is a box just answered.
TEST(DialogViewImplOwnerTest, BelongsToTheWindowItWasOpenedFrom)
{
    QMainWindow main;
    main.show();
    QWidget other;
    other.show();
    QMessageBox box;
    RecordingContext context;
    for (QWidget *active : {static_cast<QWidget *>(&main), &other, static_cast<QWidget *>(&box)}) {
        SCOPED_TRACE(active->metaObject()->className());
        active->show();
        QApplication::setActiveWindow(active);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == active; }, 5000));
        DialogViewImpl view(PopupViewInfo{480, 232, 0, 0, L""}, &context);
        ASSERT_NE(view.windowHandle(), nullptr);
        QWidget *expected = active == &box ? static_cast<QWidget *>(&main) : active;
        EXPECT_EQ(view.windowHandle()->transientParent(), expected->windowHandle());
        EXPECT_FALSE(view.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
    box.hide();
}

// The engine keeps Escape from the page and reports it: a window showing one of the client's
// own pages closes, a window showing any other page stays.
TEST_F(DialogViewImplTest, EscapeClosesTheWindowOfTheClientsOwnPageOnly)
{
    ebank_ui::SetBuiltInPageHost(QStringLiteral("cdn.example.test"));
    context.createPage();
    const vennic::RefPtr<vennic::Browser> page = context.lastBrowser;
    ASSERT_TRUE(page);
    view->OnKeyboardEmitted(page, 27);
    QTest::qWait(100);
    EXPECT_TRUE(context.callsNamed("DelPage").empty());  // about:blank

    const QString own = QStringLiteral("http://cdn.example.test/halvor/dist/settings.html");
    // Shown without the network: a failing load could move the address on before the key comes.
    // The document must have loaded; a load the engine cut short (a busy machine, a navigation
    // still under way) shows its error page instead, and is given once more.
    QWebEnginePage *qtPage = page->GetQtPage();
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        QSignalSpy loaded(qtPage, &QWebEnginePage::loadFinished);
        qtPage->setHtml(QStringLiteral("<p>settings</p>"), QUrl(own));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !loaded.isEmpty(); }, 30000));
        shown = loaded.last().at(0).toBool() && page->GetMainFrame()->GetURL() == own;
    }
    ASSERT_TRUE(shown) << page->GetMainFrame()->GetURL().toStdString();
    view->OnKeyboardEmitted(page, 70);
    QTest::qWait(100);
    EXPECT_TRUE(context.callsNamed("DelPage").empty());  // another key
    view->OnKeyboardEmitted(page, 27);
    EXPECT_EQ(context.callsNamed("DelPage").size(), 1u);
}

TEST(DialogViewImplPopupTest, AWindowWithoutASizeOpensCentredAtAVisibleSize)
{
    RecordingContext context;
    DialogViewImpl view(PopupViewInfo{}, &context);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GT(view.width(), 0);
    EXPECT_GT(view.height(), 0);
    EXPECT_TRUE(available.contains(view.geometry()));
    EXPECT_LE(std::abs(view.geometry().center().x() - available.center().x()), 1);
    EXPECT_LE(std::abs(view.geometry().center().y() - available.center().y()), 1);
}

TEST_F(DialogViewImplTest, LoadUrlCreatesThePageLaterThenNavigatesIt)
{
    view->LoadUrl(L"http://cdn.example.test/halvor/dist/setting.html");
    EXPECT_TRUE(context.callsNamed("NewPage").empty());  // not before the loop runs
    ASSERT_TRUE(QTest::qWaitFor([&] { return !context.callsNamed("ShowPage").empty(); }, 10000));
    const std::vector<Call> created = context.callsNamed("NewPage");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].handle, view->GetContanierHandle());
    EXPECT_EQ(created[0].url, L"http://cdn.example.test/halvor/dist/setting.html");
    EXPECT_FALSE(created[0].flag);
    const Call shown = context.callsNamed("ShowPage").front();
    EXPECT_EQ(shown.id, created[0].id);
    EXPECT_EQ(shown.rect, QRect(QPoint(0, 0), hostSize()));

    view->LoadUrl(L"about:blank#next");
    ASSERT_EQ(context.callsNamed("LoadURL").size(), 1u);
    EXPECT_EQ(context.callsNamed("LoadURL").front().id, shown.id);
    EXPECT_EQ(context.callsNamed("LoadURL").front().url, L"about:blank#next");
}

TEST_F(DialogViewImplTest, TwoLoadsBeforeThePageMakeTwoPagesAndOnlyTheLastClosesTheWindow)
{
    view->LoadUrl(L"about:blank");
    view->LoadUrl(L"about:blank");
    ASSERT_TRUE(QTest::qWaitFor([&] { return context.callsNamed("ShowPage").size() == 2; }, 10000));
    const int first = context.callsNamed("ShowPage").front().id;
    const int second = context.callsNamed("ShowPage").back().id;
    ASSERT_NE(first, second);

    context.expectWindowGoesWithPageOnly(first, second);  // the first is not the window's page any more
}

TEST_F(DialogViewImplTest, ClosingTheWindowClosesThePageFirst)
{
    const int id = context.createPage();
    ASSERT_GE(id, 0);
    EXPECT_FALSE(view->close());  // the window stays until its page has closed
    EXPECT_TRUE(view->isVisible());
    ASSERT_EQ(context.callsNamed("DelPage").size(), 1u);
    EXPECT_EQ(context.callsNamed("DelPage").front().id, id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !context.callsNamed("CloseView").empty(); }, 10000));
    EXPECT_EQ(context.callsNamed("CloseView").front().handle, view->GetContanierHandle());

    // Without a page the window is closed through the context, later, as the tabbed window is.
    EXPECT_TRUE(view->close());
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(context.callsNamed("DelPage").size(), 1u);
    EXPECT_EQ(context.callsNamed("CloseView").size(), 1u);  // not from inside the close event
    ASSERT_TRUE(QTest::qWaitFor([&] { return context.callsNamed("CloseView").size() == 2; }, 10000));
    EXPECT_EQ(context.callsNamed("CloseView").back().handle, view->GetContanierHandle());
}

TEST_F(DialogViewImplTest, DispatcherSignalsActOnThisWindowOnly)
{
    // Without a page the close signal has nothing to close.
    emit view->syncMsg()->receivedSyncMsgClose();
    EXPECT_TRUE(context.callsNamed("DelPage").empty());

    const int id = context.createPage();
    ASSERT_GE(id, 0);
    emit view->syncMsg()->receivedSyncMsgClose();
    ASSERT_EQ(context.callsNamed("DelPage").size(), 1u);
    EXPECT_EQ(context.callsNamed("DelPage").front().id, id);
    EXPECT_TRUE(view->isVisible());

    emit view->syncMsg()->receivedSyncMsgHide();
    EXPECT_FALSE(view->isVisible());
    view->showHideWindow();
    EXPECT_TRUE(view->isVisible());

    QSignalSpy update(view.get(), &DialogViewImpl::startUpdate);
    emit view->syncMsg()->goToUpdate();
    EXPECT_EQ(update.count(), 1);
}

TEST_F(DialogViewImplTest, PluginInstallationEndReachesThePageAndTheTitleFollows)
{
    view->installAllPluginsFinished();  // no page: nothing happens
    const int id = context.createPage();
    ASSERT_GE(id, 0);
    context.runScript(id, "window.hvClient = {installAllPluginsFinished: function() { document.title = 'done'; }};");
    emit view->syncMsg()->installPluginsFinsh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return context.lastTitle == L"done"; }, 10000));
    EXPECT_EQ(view->windowTitle(), "done");
}

TEST_F(DialogViewImplTest, ResizePlacesThePageAnew)
{
    view->resize(500, 300);
    EXPECT_TRUE(context.callsNamed("InvalidateView").empty());
    const int id = context.createPage();
    ASSERT_GE(id, 0);
    view->resize(640, 360);
    ASSERT_FALSE(context.callsNamed("InvalidateView").empty());
    EXPECT_EQ(context.callsNamed("InvalidateView").back().id, id);
    EXPECT_EQ(context.callsNamed("InvalidateView").back().rect, QRect(0, 0, 640, 360));
}

// The steps themselves are PageDrag's (pagewindow_test.cpp); the command answers nothing.
TEST_F(DialogViewImplTest, DragWindowMovesTheWindow)
{
    const QPoint start = view->pos();
    QCursor::setPos(300, 300);
    EXPECT_EQ(command("dragWindow", L"[0]"), L"");
    QCursor::setPos(340, 315);
    EXPECT_EQ(command("dragWindow", L"[2]"), L"");
    EXPECT_EQ(view->pos(), start + QPoint(40, 15));
    EXPECT_EQ(command("dragWindow", L"[]"), L"");
    EXPECT_EQ(command("dragWindow", L"[7]"), L"");
}

TEST_F(DialogViewImplTest, OtherNamesGoToTheDispatcherAndBadArgumentsRunNothing)
{
    // Differs only in case: not the window's command, so the dispatcher answers.
    EXPECT_EQ(command("DragWindow", L"[0]"), kEmptyReply);
    EXPECT_EQ(command("noSuchCommand"), kEmptyReply);

    std::wstring result = L"kept";
    view->OnProcessMessageReceived("noSuchCommand", L"{\"a\": 1}", true, result);
    EXPECT_EQ(result, L"kept");
    const QPoint before = view->pos();
    view->OnProcessMessageReceived("dragWindow", L"0", true, result);
    EXPECT_EQ(result, L"kept");
    EXPECT_EQ(view->pos(), before);
}

TEST_F(DialogViewImplTest, GainingFocusMakesTheWindowCurrent)
{
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    ASSERT_FALSE(context.callsNamed("SetCurrentBrowserView").empty());
    EXPECT_EQ(context.callsNamed("SetCurrentBrowserView").back().view, static_cast<BrowserView *>(view.get()));
}

// The rules themselves are PageWindow's (pagewindow_test.cpp).
TEST_F(DialogViewImplTest, DropsBlockedPagesAndSavesDownloadsInTheSetFolder)
{
    EXPECT_TRUE(view->OnNavigateBlocked(nullptr, L"http://x.test/", "a=1", "text/plain"));
    EXPECT_TRUE(view->OnNewPageBlocked(nullptr, L"http://x.test/"));
    EXPECT_TRUE(context.calls.empty());
    Config::GetInstance()->setItem(QStringLiteral("downloadPath"), QStringLiteral("/tmp/dl"));
    EXPECT_EQ(view->GetSaveFilePath(L"../a.pdf"), L"/tmp/dl/a.pdf");
    Config::GetInstance()->setItem(QStringLiteral("downloadPath"), QString());
}

// The page's own script dialogs, answered through the window's boxes.
class DialogViewPageDialogsTest : public DialogViewImplTest
{
protected:
    void SetUp() override
    {
        DialogViewImplTest::SetUp();
        previous = ebank_ui::SetPageDialogProvider(&dialogs);
    }
    void TearDown() override
    {
        ebank_ui::SetPageDialogProvider(previous);
        DialogViewImplTest::TearDown();
    }
    ScriptedDialogs dialogs;
    ebank_ui::PageDialogProvider *previous = nullptr;
};

TEST_F(DialogViewPageDialogsTest, ScriptDialogAnswersReachThePage)
{
    const int id = context.createPage();
    ASSERT_GE(id, 0);

    EXPECT_TRUE(titleAfter(id, "alert('x'); document.title = 'after alert';", L"after alert"));
    dialogs.answerYes = true;
    EXPECT_TRUE(titleAfter(id, "document.title = confirm('sure?') ? 'yes' : 'no';", L"yes"));
    dialogs.answerYes = false;
    EXPECT_TRUE(titleAfter(id, "document.title = confirm('sure?') ? 'yes' : 'no';", L"no"));
    dialogs.answerText = QString::fromUtf8("张三 ✓");
    EXPECT_TRUE(titleAfter(id, "document.title = 'p:' + prompt('name', 'abc');", L"p:张三 ✓"));

    EXPECT_EQ(dialogs.asked, (std::vector<QString>{"information:x", "question:sure?", "question:sure?",
                                                  "getText:name/abc"}));
    for (QWidget *parent : dialogs.parents)
        EXPECT_EQ(parent, view.get());
}

TEST_F(DialogViewPageDialogsTest, FileChooserAndCertificateUseTheSharedAnswers)
{
    dialogs.answerPath = QStringLiteral("/tmp/out/report.pdf");
    std::vector<QString> paths;
    auto callback = std::make_shared<vennic::FileDialogCallback>(
        [&paths](bool accepted, int, const std::vector<QString> &chosen) {
            if (accepted)
                paths = chosen;
        });
    EXPECT_TRUE(view->OnFileDialog(nullptr, vennic::FILE_DIALOG_SAVE, "ignored", "/tmp/report.pdf", {"*.pdf"}, 0,
                                   callback));
    EXPECT_EQ(paths, std::vector<QString>{"/tmp/out/report.pdf"});
    EXPECT_EQ(dialogs.asked.back(), QStringLiteral("getSaveFileName:另存为//tmp/report.pdf"));
    EXPECT_EQ(dialogs.parents.back(), view.get());

    // No certificates offered: the user is asked (and cancels).
    EXPECT_EQ(view->OnSelectClientCertificate(nullptr, false, kBankHost, 443, {}), -1);
    EXPECT_EQ(dialogs.chooserCalls, 1);
    EXPECT_EQ(DialogViewImpl::GetCertSerial(QByteArray::fromHex("01ab")), "01AB");
}
