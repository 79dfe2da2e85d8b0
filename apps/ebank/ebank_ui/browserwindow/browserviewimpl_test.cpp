// The tabbed browser window against a recording context that makes real pages through the
// engine's page API (offscreen, pages on about:blank only) and passes their events on as the
// application context does.
#include "apps/ebank/ebank_ui/browserwindow/browserviewimpl.h"

#include "apps/ebank/ebank_ui/browserwindow/tabinfo.h"
#include "apps/ebank/ebank_ui/context/browsercontext.h"
#include "apps/ebank/ebank_ui/pagedialogs/pagedialogprovider.h"
#include "apps/ebank/ebank_ui/pagewindow/recordingcontext_test.h"
#include "apps/ebank/services/config/config.h"
#include "vennic/client/file_dialog_callback.h"
#include "vennic/client/image.h"
#include "vennic/client/js_dialog_callback.h"

#include <QApplication>
#include <QFocusEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using windowtest::Call;

// The main window as the browser window sees it: a registered view with the three
// navigation signals.
class FakeMainWindow : public QObject, public BrowserView
{
    Q_OBJECT
public:
    vennic::WindowHandle GetContanierHandle() override { return &host; }
    QWidget host;
signals:
    void gobackSignal();
    void refreshSignal();
    void gohomeSignal();
};

using RecordingContext = windowtest::RecordingContext<BrowserViewImpl>;

class BrowserViewImplTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The window goes as the application context destroys it; address, title and icon
        // are sent by the tests themselves.
        context.destroyOnCloseView = true;
        context.forwardTitles = false;
        context.view = new BrowserViewImpl(&context);
        window = context.view;
    }
    void TearDown() override
    {
        delete window.data();
        // Pages left open close with the engine's host when the context goes.
    }

    // Opens n tabs through LoadUrl, one after another, and answers their browser ids in order.
    std::vector<int> openTabs(int n)
    {
        std::vector<int> ids;
        for (int i = 0; i < n; ++i) {
            const size_t before = context.callsNamed("NewPage").size();
            // Each LoadUrl on a window with a selected tab would navigate it: add tabs directly
            // after the first.
            if (window->currentBrowserId() == -1)
                window->LoadUrl(L"about:blank");
            else
                window->AddTab(L"about:blank", false, false);
            EXPECT_TRUE(QTest::qWaitFor([&] { return context.callsNamed("NewPage").size() > before; }, 5000));
            const int id = context.callsNamed("NewPage").back().id;
            EXPECT_GE(id, 0);
            ids.push_back(id);
        }
        return ids;
    }
    int indexOf(int id) const { return window->GetTabbarIndexByData(id); }
    void click(int id) { emit window->tabBar()->tabBarClicked(indexOf(id)); }
    int activeOrder(int id) const { return window->tab(id) ? window->tab(id)->activeOrder : -1; }
    bool waitForClosed(int id)
    {
        return QTest::qWaitFor([&] { return !window || window->tab(id) == nullptr; }, 10000);
    }
    vennic::RefPtr<vennic::Browser> page(int id) { return context.browsers[id]; }
    QSize hostSize() const { return window->GetContanierHandle()->size(); }

    void sendMouse(QEvent::Type type, Qt::MouseButton button, const QPoint &global)
    {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, window->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(window.data(), &event);
    }

    RecordingContext context;
    QPointer<BrowserViewImpl> window;
};

}  // namespace

TEST_F(BrowserViewImplTest, OpensEmptyAndMaximisedWithItsPageHostInside)
{
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window->GetBrowserContext(), &context);
    ASSERT_NE(window->GetContanierHandle(), nullptr);
    EXPECT_TRUE(window->isAncestorOf(window->GetContanierHandle()));
    EXPECT_EQ(window->tabCount(), 0);
    EXPECT_EQ(window->tabBar()->count(), 0);
    EXPECT_EQ(window->currentBrowserId(), -1);
    // No page is asked for until something is loaded (its activation may make it current).
    EXPECT_EQ(context.calls.size(), context.callsNamed("SetCurrentBrowserView").size());
}

TEST_F(BrowserViewImplTest, TabsComeWhenTheEngineReportsTheirPages)
{
    // Two loads within 100 ms on a window without a tab open two tabs, later.
    window->LoadUrl(L"http://127.0.0.1:9/a");
    window->LoadUrl(L"http://127.0.0.1:9/b");
    EXPECT_TRUE(context.callsNamed("NewPage").empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->tabCount() == 2; }, 10000));

    const std::vector<Call> made = context.callsNamed("NewPage");
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].url, L"http://127.0.0.1:9/a");
    EXPECT_EQ(made[1].url, L"http://127.0.0.1:9/b");
    for (const Call &call : made) {
        EXPECT_EQ(call.handle, window->GetContanierHandle());
        const TabInfo *tab = window->tab(call.id);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->url, call.url);
        EXPECT_EQ(window->tabBar()->tabText(indexOf(call.id)), QStringLiteral("新标签页"));
        EXPECT_FALSE(window->tabBar()->tabIcon(indexOf(call.id)).isNull());
    }
    EXPECT_EQ(window->tabBar()->iconSize(), QSize(12, 12));

    // Each new tab is selected: the second hides the first and counts one higher.
    EXPECT_EQ(window->currentBrowserId(), made[1].id);
    EXPECT_EQ(window->tabBar()->currentIndex(), indexOf(made[1].id));
    EXPECT_EQ(activeOrder(made[0].id), 0);
    EXPECT_EQ(activeOrder(made[1].id), 1);
    EXPECT_EQ(context.idsOf("HidePage"), std::vector<int>{made[0].id});
    const std::vector<Call> shown = context.callsNamed("ShowPage");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().id, made[1].id);
    EXPECT_EQ(shown.back().rect, QRect(QPoint(0, 0), hostSize()));
    EXPECT_GT(hostSize().width(), 0);

    // With a selected tab a load goes into it.
    window->LoadUrl(L"http://127.0.0.1:9/c");
    ASSERT_EQ(context.callsNamed("LoadURL").size(), 1u);
    EXPECT_EQ(context.callsNamed("LoadURL")[0].id, made[1].id);
    EXPECT_EQ(context.callsNamed("LoadURL")[0].url, L"http://127.0.0.1:9/c");
    QTest::qWait(150);
    EXPECT_EQ(context.callsNamed("NewPage").size(), 2u);
}

TEST_F(BrowserViewImplTest, BackgroundTabsAndPagesNotAskedForAreNotSelected)
{
    const int first = openTabs(1)[0];
    window->AddTab(L"about:blank", true, false);
    const int background = context.callsNamed("NewPage").back().id;
    ASSERT_NE(window->tab(background), nullptr);
    EXPECT_EQ(window->currentBrowserId(), first);

    // A page the window did not ask for gets no tab from OnBrowserCreated.
    vennic::RefPtr<vennic::Browser> loose = context.makeLoosePage();
    window->OnBrowserCreated(loose);
    EXPECT_EQ(window->tab(loose->GetIdentifier()), nullptr);
    EXPECT_EQ(window->tabCount(), 2);

    // A page the engine could not make leaves no tab waiting for the next page.
    context.makePages = false;
    window->AddTab(L"about:blank", false, false);
    context.makePages = true;
    window->OnBrowserCreated(loose);
    EXPECT_EQ(window->tab(loose->GetIdentifier()), nullptr);
}

TEST_F(BrowserViewImplTest, PopupBecomesTheFirstSelectedTab)
{
    vennic::RefPtr<vennic::Browser> popup = context.makeLoosePage();
    const int id = popup->GetIdentifier();
    window->OnPopupCreated(popup);
    ASSERT_NE(window->tab(id), nullptr);
    EXPECT_EQ(window->currentBrowserId(), id);
    EXPECT_EQ(window->tabBar()->tabText(indexOf(id)), QStringLiteral("新标签页"));
    EXPECT_EQ(window->windowTitle(), QString());

    window->OnSetTitle(popup, L"网上银行");
    EXPECT_EQ(window->tabBar()->tabText(indexOf(id)), QStringLiteral("网上银行"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("网上银行"));
}

TEST_F(BrowserViewImplTest, ClosingTheSelectedTabSelectsTheMostRecentlyActiveOne)
{
    const std::vector<int> ids = openTabs(3);  // the third is selected
    const int a = ids[0], b = ids[1], c = ids[2];
    window->OnSetTitle(page(a), L"A");
    window->OnSetTitle(page(b), L"B");
    window->OnSetTitle(page(c), L"C");
    // A title of a tab that is not selected changes only its tab text.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("C"));
    EXPECT_EQ(window->tabBar()->tabText(indexOf(a)), QStringLiteral("A"));

    click(a);
    click(b);
    click(a);
    EXPECT_EQ(window->currentBrowserId(), a);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("A"));
    EXPECT_GT(activeOrder(a), activeOrder(b));
    EXPECT_GT(activeOrder(b), activeOrder(c));

    // Clicking the selected tab shows it again and changes nothing else.
    const int order = activeOrder(a);
    click(a);
    EXPECT_EQ(activeOrder(a), order);

    // Indexes without a tab change nothing.
    const size_t callsBefore = context.calls.size();
    emit window->tabBar()->tabBarClicked(-1);
    emit window->tabBar()->tabCloseRequested(-1);
    window->SelectTab(17);
    window->CloseTab(17);
    EXPECT_EQ(context.calls.size(), callsBefore);

    window->CloseTab(indexOf(a));
    EXPECT_EQ(context.idsOf("DelPage"), std::vector<int>{a});
    EXPECT_NE(window->tab(a), nullptr);  // until the engine reports the page closed
    ASSERT_TRUE(waitForClosed(a));

    EXPECT_EQ(window->currentBrowserId(), b);
    EXPECT_EQ(window->tabBar()->currentIndex(), indexOf(b));
    EXPECT_EQ(window->tabBar()->count(), 2);
    EXPECT_EQ(context.callsNamed("ShowPage").back().id, b);
    // The window keeps the closed tab's title until a page reports a new one.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("A"));

    // Closing a tab that is not selected keeps the selection.
    window->CloseTab(indexOf(c));
    ASSERT_TRUE(waitForClosed(c));
    EXPECT_EQ(window->currentBrowserId(), b);
    EXPECT_TRUE(context.callsNamed("CloseView").empty());
}

TEST_F(BrowserViewImplTest, TheWindowClosesTenMillisecondsAfterItsLastTab)
{
    const int id = openTabs(1)[0];
    vennic::WindowHandle handle = window->GetContanierHandle();
    window->CloseTab(indexOf(id));
    ASSERT_TRUE(waitForClosed(id));
    // Not from inside the close notification.
    EXPECT_TRUE(context.callsNamed("CloseView").empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !context.callsNamed("CloseView").empty(); }, 5000));
    EXPECT_EQ(context.callsNamed("CloseView").size(), 1u);
    EXPECT_EQ(context.callsNamed("CloseView")[0].handle, handle);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000));
}

TEST_F(BrowserViewImplTest, BackToLoginClosesEveryPageThenTheWindow)
{
    const std::vector<int> ids = openTabs(2);
    context.closeOnDelPage = false;

    // Arguments that are no JSON array run nothing, not even backToLogin.
    std::wstring result = L"untouched";
    window->OnProcessMessageReceived("backToLogin", L"{}", true, result);
    EXPECT_TRUE(context.callsNamed("DelPage").empty());
    EXPECT_EQ(result, L"untouched");

    window->OnProcessMessageReceived("backToLogin", L"[]", true, result);
    EXPECT_EQ(result, L"untouched");  // no reply
    EXPECT_EQ(context.idsOf("DelPage"), ids);
    EXPECT_TRUE(window->isVisible());

    context.closePage(ids[0]);
    ASSERT_TRUE(waitForClosed(ids[0]));
    QTest::qWait(50);
    EXPECT_FALSE(window.isNull());
    EXPECT_TRUE(context.callsNamed("CloseView").empty());

    context.closePage(ids[1]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 10000));
    EXPECT_EQ(context.callsNamed("CloseView").size(), 1u);
}

TEST_F(BrowserViewImplTest, OtherCommandsGoToTheDispatcher)
{
    std::wstring result;
    window->OnProcessMessageReceived("getVersion", L"[]", true, result);
    const QJsonDocument reply = QJsonDocument::fromJson(QString::fromStdWString(result).toUtf8());
    EXPECT_TRUE(reply.isArray()) << QString::fromStdWString(result).toStdString();

    result.clear();
    window->OnProcessMessageReceived("noSuchCommand", L"[1, \"x\"]", true, result);
    EXPECT_EQ(QJsonDocument::fromJson(QString::fromStdWString(result).toUtf8()).array(), QJsonArray());
    EXPECT_FALSE(window.isNull());
}

TEST_F(BrowserViewImplTest, ClosingAWindowWithoutTabsHidesItAndDestroysItOnTheNextTurn)
{
    window->close();
    EXPECT_FALSE(window.isNull());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(context.callsNamed("CloseView").empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000));
    EXPECT_EQ(context.callsNamed("CloseView").size(), 1u);
}

TEST_F(BrowserViewImplTest, MainWindowActionsDriveTheSelectedTab)
{
    FakeMainWindow mainWindow;
    context.otherViews.push_back(&mainWindow);
    window->connectEbankWithBrowser(nullptr);  // names no window: nothing happens
    window->connectEbankWithBrowser(mainWindow.GetContanierHandle());

    emit mainWindow.gobackSignal();  // no tab yet
    emit mainWindow.refreshSignal();
    EXPECT_TRUE(context.callsNamed("GoBack").empty());
    EXPECT_TRUE(context.callsNamed("ReLoad").empty());

    const std::vector<int> ids = openTabs(2);
    click(ids[0]);
    emit mainWindow.gobackSignal();
    emit mainWindow.refreshSignal();
    // Exactly one step back, however many tabs are open.
    EXPECT_EQ(context.idsOf("GoBack"), std::vector<int>{ids[0]});
    EXPECT_EQ(context.idsOf("ReLoad"), std::vector<int>{ids[0]});

    // Home closes the window: its pages first.
    context.closeOnDelPage = false;
    emit mainWindow.gohomeSignal();
    EXPECT_EQ(context.idsOf("DelPage"), ids);
    context.otherViews.clear();
}

TEST_F(BrowserViewImplTest, AddressesAndTitlesOfPages)
{
    const int id = openTabs(1)[0];
    const std::wstring longest(5119, L'a');
    const struct {
        std::wstring url;
        bool kept;
    } cases[] = {
        {L"http://127.0.0.1:9/x", true},
        {longest, true},
        {longest + L"a", false},
        {L"chrome-error://chromewebdata/", false},
        {L"http://127.0.0.1:9/y", true},
    };
    std::wstring expected;
    for (const auto &c : cases) {
        window->OnSetAddress(page(id), c.url);
        if (c.kept)
            expected = c.url;
        EXPECT_EQ(window->tab(id)->url, expected) << c.url.size();
    }

    window->OnSetTitle(page(id), L"第一页");
    EXPECT_EQ(window->tab(id)->title, L"第一页");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("第一页"));
    EXPECT_EQ(window->tabBar()->tabText(0), QStringLiteral("第一页"));

    // Events of a page without a tab change nothing.
    vennic::RefPtr<vennic::Browser> loose = context.makeLoosePage();
    window->OnSetTitle(loose, L"other");
    window->OnSetAddress(loose, L"http://127.0.0.1:9/other");
    window->OnSetFullscreen(loose, true);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("第一页"));
    EXPECT_FALSE(window->isFullScreen());
}

TEST_F(BrowserViewImplTest, FaviconsAndFullScreen)
{
    const int id = openTabs(1)[0];
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    window->OnSetFavicon(page(id), vennic::Image::Create(red), QString());
    const QImage shown = window->tabBar()->tabIcon(indexOf(id)).pixmap(16, 16).toImage();
    EXPECT_EQ(QColor(shown.pixel(8, 8)), QColor(Qt::red));
    // An icon that cannot be decoded becomes the application icon.
    window->OnSetFavicon(page(id), vennic::Image::Create(QImage()), QString());
    EXPECT_NE(QColor(window->tabBar()->tabIcon(indexOf(id)).pixmap(16, 16).toImage().pixel(8, 8)),
              QColor(Qt::red));
    EXPECT_EQ(window->tabBar()->iconSize(), QSize(12, 12));

    window->OnSetFullscreen(page(id), true);
    EXPECT_TRUE(window->isFullScreen());
    EXPECT_TRUE(window->tabBar()->isHidden());
    window->OnSetFullscreen(page(id), false);
    EXPECT_FALSE(window->isFullScreen());
    EXPECT_FALSE(window->windowState() & Qt::WindowMaximized);  // normal, not maximised
    EXPECT_FALSE(window->tabBar()->isHidden());
}

TEST_F(BrowserViewImplTest, ResizeFocusAndDragging)
{
    window->showNormal();
    window->resize(900, 650);
    EXPECT_TRUE(context.callsNamed("InvalidateView").empty());  // no tab, no page to place

    const int id = openTabs(1)[0];
    window->resize(1000, 700);
    ASSERT_FALSE(context.callsNamed("InvalidateView").empty());
    EXPECT_EQ(context.callsNamed("InvalidateView").back().id, id);
    EXPECT_EQ(context.callsNamed("InvalidateView").back().rect, QRect(QPoint(0, 0), hostSize()));
    EXPECT_EQ(hostSize().width(), 1000);

    // The focus lies in the page, so the window learns of it as its activation.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.data()));
    const size_t activations = context.callsNamed("SetCurrentBrowserView").size();
    EXPECT_GE(activations, 1u);
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(window.data(), &focus);
    EXPECT_EQ(context.callsNamed("SetCurrentBrowserView").size(), activations + 1);

    window->move(100, 100);
    const QPoint start = window->frameGeometry().topLeft();
    const QPoint grab = window->mapToGlobal(QPoint(600, 5));
    sendMouse(QEvent::MouseButtonPress, Qt::RightButton, grab);
    sendMouse(QEvent::MouseMove, Qt::RightButton, grab + QPoint(30, -10));
    sendMouse(QEvent::MouseButtonRelease, Qt::RightButton, grab + QPoint(30, -10));
    EXPECT_EQ(window->frameGeometry().topLeft(), start);

    sendMouse(QEvent::MouseButtonPress, Qt::LeftButton, grab);
    sendMouse(QEvent::MouseMove, Qt::LeftButton, grab + QPoint(30, -10));
    sendMouse(QEvent::MouseButtonRelease, Qt::LeftButton, grab + QPoint(30, -10));
    EXPECT_EQ(window->frameGeometry().topLeft(), start + QPoint(30, -10));
    sendMouse(QEvent::MouseMove, Qt::NoButton, grab + QPoint(80, 80));
    EXPECT_EQ(window->frameGeometry().topLeft(), start + QPoint(30, -10));
}

// The rules themselves are PageWindow's (pagewindow_test.cpp).
TEST_F(BrowserViewImplTest, DownloadsAreSavedInTheSetFolder)
{
    Config::GetInstance()->init();  // the main window opens the settings at start
    Config::GetInstance()->setItem(QStringLiteral("downloadPath"), QStringLiteral("/tmp/dl"));
    EXPECT_EQ(window->GetSaveFilePath(L"../a.pdf"), L"/tmp/dl/a.pdf");
    Config::GetInstance()->setItem(QStringLiteral("downloadPath"), QString());
}

namespace {

// Answers the window's dialogs without a user and records who asked.
class AnsweringDialogs : public ebank_ui::PageDialogProvider
{
public:
    std::vector<QString> asked;
    std::vector<QWidget *> parents;
    QString startPath;
    QDialog *question(QWidget *parent, const QString &, const QString &, std::function<void(bool)> answered) override
    {
        note("question", parent);
        answered(false);  // "No"
        return nullptr;
    }
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &start) override
    {
        note(caption, parent);
        startPath = start;
        return QStringLiteral("/tmp/dl/saved.txt");
    }
    int chooseCertificate(const vennic::X509CertificateList &) override
    {
        note("chooseCertificate", nullptr);
        return -1;
    }

private:
    void note(const QString &what, QWidget *parent)
    {
        asked.push_back(what);
        parents.push_back(parent);
    }
};

}  // namespace

TEST_F(BrowserViewImplTest, PageDialogsAreTheWindowsOwn)
{
    AnsweringDialogs dialogs;
    ebank_ui::SetPageDialogProvider(&dialogs);

    int confirmed = -1;
    auto confirm = std::make_shared<vennic::JSDialogCallback>(
        [&confirmed](bool success, const QString &) { confirmed = success ? 1 : 0; });
    bool suppress = true;
    EXPECT_TRUE(window->OnJSDialog(nullptr, QStringLiteral("http://127.0.0.1:9/"), vennic::JSDIALOGTYPE_CONFIRM,
                                   QStringLiteral("确定?"), QString(), confirm, suppress));
    EXPECT_EQ(confirmed, 0);
    EXPECT_FALSE(suppress);

    std::vector<QString> chosen;
    auto save = std::make_shared<vennic::FileDialogCallback>(
        [&chosen](bool, int, const std::vector<QString> &paths) { chosen = paths; });
    EXPECT_TRUE(window->OnFileDialog(nullptr, static_cast<vennic::FileDialogMode>(3), QString(),
                                     QStringLiteral("report.txt"), {}, 0, save));
    EXPECT_EQ(dialogs.startPath, QStringLiteral("report.txt"));
    EXPECT_EQ(chosen, std::vector<QString>{QStringLiteral("/tmp/dl/saved.txt")});

    // A host that is not the bank's: the user chooses.
    EXPECT_EQ(window->OnSelectClientCertificate(nullptr, false, QStringLiteral("127.0.0.1"), 443, {}), -1);

    ebank_ui::SetPageDialogProvider(nullptr);
    ASSERT_EQ(dialogs.asked.size(), 3u);
    EXPECT_EQ(dialogs.asked[1], QStringLiteral("另存为"));
    EXPECT_EQ(dialogs.asked[2], QStringLiteral("chooseCertificate"));
    EXPECT_EQ(dialogs.parents[0], window.data());
    EXPECT_EQ(dialogs.parents[1], window.data());
    EXPECT_EQ(BrowserViewImpl::GetCertSerial(QByteArray::fromHex("0a1b2c3d4e")), "0A1B2C3D4E");
}

#include "browserviewimpl_test.moc"
