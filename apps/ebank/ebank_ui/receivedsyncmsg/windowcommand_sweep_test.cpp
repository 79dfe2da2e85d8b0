// Every window's own page commands (main, dialog, tabbed) with missing, mistyped, oversized and
// hostile arguments, handed over as the context hands a page's call to a window: as argument
// text, read by the window's command preamble. Each call answers as its window command does,
// or not at all when the text is no array; no page text is loaded or reaches a tool, no file
// outside the test's home changes, and every window stays one the user can see and handle.
#include "apps/ebank/ebank_ui/browserwindow/browserviewimpl.h"
#include "apps/ebank/ebank_ui/context/idlecontext_test.h"
#include "apps/ebank/ebank_ui/context/popupviewinfo.h"
#include "apps/ebank/ebank_ui/dialogwindow/dialogviewimpl.h"
#include "apps/ebank/ebank_ui/mainwindow/ebankviewimpl.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/pagesweep_test.h"
#include "apps/ebank/services/config/buildsettings.h"
#include "apps/ebank/services/config/config.h"
#include "apps/ebank/services/config/datapaths.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace pagesweep;

::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new SweepEnvironment);

// A window the context opened for the main window, such as the environment monitor.
class OpenedView : public QWidget, public BrowserView
{
public:
    vennic::WindowHandle GetContanierHandle() override { return this; }
};

// Writes down the windows and pages the windows ask for and the windows they close.
class CountingContext : public IdleContext
{
public:
    vennic::WindowHandle CreateNewPopupView(PopupViewInfo &, vennic::WindowOpenDisposition) override
    {
        openedViews.emplace_back(new OpenedView);
        return openedViews.back().get();
    }
    BrowserView *getBrowserViewByHandle(vennic::WindowHandle handle) override
    {
        for (const auto &view : openedViews) {
            if (view.get() == handle)
                return view.get();
        }
        return nullptr;
    }
    int NewPage(vennic::WindowHandle, const std::wstring &url, bool) override
    {
        pageUrls.push_back(url);
        return -1;
    }
    void CloseView(vennic::WindowHandle) override { ++closeRequests; }

    std::vector<std::unique_ptr<OpenedView>> openedViews;
    std::vector<std::wstring> pageUrls;
    int closeRequests = 0;
};

std::wstring jsonArrayText(const QList<QVariant> &args)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(args)).toJson(QJsonDocument::Compact))
        .toStdWString();
}

// The argument texts a page sends with a window command: no arguments, each shape of each
// sweep value, sizes far outside any screen, and texts that are no JSON array or
// no valid text at all.
std::vector<std::wstring> argumentTexts()
{
    std::vector<std::wstring> texts{L"[]"};
    for (const QVariant &value : sweepValues()) {
        for (const QList<QVariant> &args : argumentShapes(value))
            texts.push_back(jsonArrayText(args));
    }
    for (const QVariant &number : {QVariant(0), QVariant(1), QVariant(-100000), QVariant(100000), QVariant(INT_MAX),
                                   QVariant(INT_MIN), QVariant(qlonglong(1) << 40), QVariant(-1e300)}) {
        texts.push_back(jsonArrayText({number, number}));
        texts.push_back(jsonArrayText({number, 600}));
        texts.push_back(jsonArrayText({800, number}));
    }
    const std::wstring deep(100000, L'[');
    texts.insert(texts.end(),
                 {L"", L"{}", L"{\"0\": 800, \"1\": 600}", L"null", L"1", L"\"[]\"", L"[", L"[1,]", L"[]]", L"[1] [2]",
                  L"[800 600]", deep, deep + std::wstring(100000, L']'), L"[" + std::wstring(1 << 20, L'1') + L"]",
                  std::wstring(L"[\"a\0b\"]", 7), std::wstring(L"[800\0, 600]", 11)});
    // Code units that are no character: a lone surrogate, beyond the last code point, a noncharacter.
    for (const wchar_t unit : {wchar_t(0xD800), wchar_t(0xDC00), wchar_t(0x110000), wchar_t(0xFFFF)}) {
        texts.push_back(std::wstring(L"[\"") + unit + L"\"]");
        texts.push_back(std::wstring(L"[") + unit + L"]");
    }
    return texts;
}

// A window the user can still see and handle: not larger than the screen it is on, large
// enough to be seen and dragged, and not moved off the desktop.
::testing::AssertionResult usableGeometry(const QWidget &window)
{
    const QScreen *screen = window.screen();
    const QRect frame = window.frameGeometry();
    if (!screen)
        return ::testing::AssertionFailure() << "no screen";
    if (frame.width() > screen->geometry().width() || frame.height() > screen->geometry().height() ||
        window.width() < 100 || window.height() < 50 || !screen->virtualGeometry().intersects(frame))
        return ::testing::AssertionFailure() << "frame " << frame.x() << "," << frame.y() << " " << frame.width()
                                             << "x" << frame.height() << " on a screen of "
                                             << screen->geometry().width() << "x" << screen->geometry().height();
    return ::testing::AssertionSuccess();
}

class WindowCommandSweepTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(DataPaths::dataFolder()));
        Config::GetInstance()->init();
        sentinelBefore = listing(g_sentinel->path());
        // Unread: a 1 MiB argument would be in each missing-argument line.
        previousHandler = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        expectNothingEscaped(sentinelBefore);
    }

    // Sends every argument text with each of the window's own commands, as the context hands
    // them over; only "getBaseWndbIsMax" answers, with whether the window is maximised, and
    // only when its arguments are an array. After each call the window must still be usable.
    void sweep(PageWindow &window, QWidget &widget, const std::vector<std::string> &commands)
    {
        for (const std::string &name : commands) {
            for (const std::wstring &args : texts) {
                std::wstring reply;
                window.OnProcessMessageReceived(name, args, true, reply);
                const std::string call = name + " " + QString::fromStdWString(args).left(80).toStdString();
                if (name == "getBaseWndbIsMax")
                    EXPECT_TRUE(reply.empty() || reply == L"[\n    false\n]\n" || reply == L"[\n    true\n]\n") << call;
                else
                    EXPECT_EQ(reply, L"") << call;
                ASSERT_TRUE(usableGeometry(widget)) << call;
            }
        }
        // The window's timers (a page asked for 100 ms after a load) have run.
        QTest::qWait(150);
        ASSERT_TRUE(usableGeometry(widget));
    }

    const std::vector<std::wstring> texts = argumentTexts();
    CountingContext context;
    QStringList sentinelBefore;
    QtMessageHandler previousHandler = nullptr;
};

}  // namespace

TEST_F(WindowCommandSweepTest, MainWindowCommands)
{
    EBankViewImpl window(&context);
    sweep(window, window,
          {"pageInited", "showMinimized", "showMaximized", "getBaseWndbIsMax", "showFullScreen", "showNormal",
           "resizeWindow", "showMainPage", "dragWindow", "loadUrl", "backToLogin", "checkBankEnv"});

    // No page text was loaded: the only pages asked for are the home page.
    EXPECT_FALSE(context.pageUrls.empty());
    const std::wstring home = BuildSettings::instance().pageHomeZip().toStdWString();
    for (const std::wstring &url : context.pageUrls)
        EXPECT_EQ(url, home) << QString::fromStdWString(url).left(200).toStdString();
    // The environment monitor opened once and was shown again on every later call.
    EXPECT_EQ(context.openedViews.size(), 1u);
}

TEST_F(WindowCommandSweepTest, DialogWindowCommands)
{
    DialogViewImpl window(PopupViewInfo{480, 232, 100, 50, std::wstring()}, &context);
    sweep(window, window, {"dragWindow"});
    EXPECT_TRUE(context.pageUrls.empty());
    EXPECT_TRUE(context.openedViews.empty());
}

TEST_F(WindowCommandSweepTest, TabbedBrowserWindowCommands)
{
    BrowserViewImpl window(&context);
    window.show();
    sweep(window, window, {"backToLogin"});
    // Closed on the first call whose arguments were an array; without tabs it asks to go at once.
    EXPECT_FALSE(window.isVisible());
    EXPECT_GE(context.closeRequests, 1);
    EXPECT_TRUE(context.pageUrls.empty());
    EXPECT_TRUE(context.openedViews.empty());
}
