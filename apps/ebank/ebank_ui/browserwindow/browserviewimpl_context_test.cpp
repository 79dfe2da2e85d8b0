// The tabbed browser window built by the application context through the window factory, with
// real pages (offscreen, about:blank only): the route a popup tab takes in the client.
#include "apps/ebank/ebank_ui/browserwindow/browserviewimpl.h"

#include "apps/ebank/ebank_ui/browserwindow/tabinfo.h"
#include "apps/ebank/ebank_ui/context/browsercontextimpl.h"
#include "apps/ebank/ebank_ui/views/createview.h"
#include "testsupport/loopback_http_server.h"

#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The main window as the browser window and the context see it.
class FakeMainWindow : public QObject, public BrowserView
{
    Q_OBJECT
public:
    static std::vector<std::string> *journal;
    vennic::WindowHandle GetContanierHandle() override { return &host; }
    void showHideWindow() override { journal->push_back("main shown"); }
    void hideWindow() override { journal->push_back("main hidden"); }
    QWidget host;
signals:
    void gobackSignal();
    void refreshSignal();
    void gohomeSignal();
};
std::vector<std::string> *FakeMainWindow::journal = nullptr;

class BrowserWindowInContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeMainWindow::journal = &journal;
        previousMain = ebank_ui::SetViewFactory(ViewType::Main, [this](const PopupViewInfo &, BrowserContext *) {
            mainWindow = new FakeMainWindow;
            return static_cast<BrowserView *>(mainWindow);
        });
        context.reset(new BrowserContextImpl);
        context->InitEBankView(std::wstring());
        ASSERT_NE(mainWindow, nullptr);
    }
    void TearDown() override
    {
        context.reset();
        ebank_ui::SetViewFactory(ViewType::Main, previousMain);
        FakeMainWindow::journal = nullptr;
    }

    std::vector<std::string> journal;
    FakeMainWindow *mainWindow = nullptr;
    ebank_ui::ViewFactory previousMain;
    std::unique_ptr<BrowserContextImpl> context;
};

}  // namespace

TEST_F(BrowserWindowInContextTest, APopupTabLivesInTheBrowserWindowUntilItsLastPageCloses)
{
    // A page asks for a new tab: the context makes the browser window and links it.
    const vennic::WindowHandle handle =
        context->OnBeforPopup(nullptr, QStringLiteral("about:blank"), QString(), vennic::WOD_NEW_FOREGROUND_TAB, {});
    auto *window = dynamic_cast<BrowserViewImpl *>(context->getBrowserViewByHandle(handle));
    ASSERT_NE(window, nullptr);
    QPointer<BrowserViewImpl> alive(window);
    EXPECT_EQ(handle, window->GetContanierHandle());
    EXPECT_EQ(journal, std::vector<std::string>{"main hidden"});

    // Its pages belong to it even when another window is current.
    testsupport::LoopbackHttpServer server;
    server.setResponse(QStringLiteral("/one"), server.ok("<title>One</title>", "text/html"));
    server.setResponse(QStringLiteral("/two"), server.ok("<title>Two</title>", "text/html"));
    context->SetCurrentBrowserView(mainWindow);
    window->LoadUrl(server.url(QStringLiteral("/one")).toString().toStdWString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->tabCount() == 1; }, 10000));
    window->AddTab(server.url(QStringLiteral("/two")).toString().toStdWString(), false, false);
    ASSERT_EQ(window->tabCount(), 2);
    const int first = window->tabBar()->tabData(0).toInt();
    const int second = window->tabBar()->tabData(1).toInt();
    EXPECT_EQ(window->currentBrowserId(), second);

    // The titles the pages report reach their tabs, the selected tab's also the window. The first
    // page of a fresh engine takes seconds on a loaded machine: the wait is generous.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->tabBar()->tabText(0) == QStringLiteral("One") && window->windowTitle() == "Two"; },
        30000))
        << window->tabBar()->tabText(0).toStdString() << " / " << window->windowTitle().toStdString();
    EXPECT_EQ(window->tabBar()->tabText(1), QStringLiteral("Two"));
    emit window->tabBar()->tabBarClicked(0);
    EXPECT_EQ(window->currentBrowserId(), first);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("One"));

    // Home closes every page; the window goes after the last, and the main window returns.
    emit mainWindow->gohomeSignal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 10000));
    EXPECT_EQ(context->getBrowserViewByHandle(handle), nullptr);
    EXPECT_EQ(journal.back(), "main shown");
}

#include "browserviewimpl_context_test.moc"
