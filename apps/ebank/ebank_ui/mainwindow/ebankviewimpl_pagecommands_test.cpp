// The main window's page commands against a context that only writes down what it is asked.
#include "apps/ebank/ebank_ui/mainwindow/ebankviewimpl.h"

#include "apps/ebank/ebank_ui/context/idlecontext_test.h"
#include "testsupport/settings_environment.h"

#include <QCursor>
#include <QScreen>
#include <QTest>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const char kHomePage[] = "http://home.example.test/index.html";
const std::wstring kEmptyReply = L"[\n]\n";

::testing::Environment *const settingsEnvironment = ::testing::AddGlobalTestEnvironment(
    new testsupport::SettingsEnvironment(QByteArray("g_page_homezip=") + kHomePage + "\n"));

// Collects the debug lines written while it lives.
class DebugLines
{
public:
    DebugLines() { s_current = this, m_previous = qInstallMessageHandler(&DebugLines::handle); }
    ~DebugLines() { qInstallMessageHandler(m_previous), s_current = nullptr; }
    bool has(const QString &start) const
    {
        for (const QString &line : lines) {
            if (line.startsWith(start))
                return true;
        }
        return false;
    }
    QStringList lines;

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        s_current->lines << message;
    }
    static DebugLines *s_current;
    QtMessageHandler m_previous;
};
DebugLines *DebugLines::s_current = nullptr;

// Writes down the pages asked for; makes none.
class NewPageContext : public IdleContext
{
public:
    std::vector<std::wstring> newPages;

    int NewPage(vennic::WindowHandle, const std::wstring &url, bool) override
    {
        newPages.push_back(url);
        return -1;
    }
};

class PageCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.reset(new EBankViewImpl(&context));
        // The window asks for its page at once, without an address; this context makes none,
        // so every load below asks for a page of its own.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !context.newPages.empty(); }, 2000));
        ASSERT_EQ(context.newPages, std::vector<std::wstring>{std::wstring()});
        context.newPages.clear();
    }
    void TearDown() override { view.reset(); }

    // Runs a command as the context hands it over; answers the window's reply text.
    std::wstring command(const std::string &name, const std::wstring &argsJson = L"[]")
    {
        std::wstring result;
        view->OnProcessMessageReceived(name, argsJson, true, result);
        return result;
    }
    // The pages asked for once the window's page timer has run.
    std::vector<std::wstring> pagesAskedFor(size_t count)
    {
        const bool arrived = QTest::qWaitFor([&] { return context.newPages.size() >= count; }, 2000);
        EXPECT_TRUE(arrived);
        return context.newPages;
    }

    NewPageContext context;
    std::unique_ptr<EBankViewImpl> view;
};

}  // namespace

TEST_F(PageCommandsTest, WindowCommandsAnswerNothing)
{
    const struct {
        const char *name;
        const wchar_t *args;
    } cases[] = {
        {"pageInited", L"[]"},     {"showMinimized", L"[]"},          {"showMaximized", L"[]"},
        {"showFullScreen", L"[]"}, {"showNormal", L"[]"},             {"resizeWindow", L"[800, 600]"},
        {"resizeWindow", L"[]"},   {"showMainPage", L"[]"},           {"dragWindow", L"[0]"},
        {"dragWindow", L"[]"},     {"loadUrl", L"[\"about:blank\"]"}, {"loadUrl", L"[]"},
        {"backToLogin", L"[]"},    {"checkBankEnv", L"[]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(command(c.name, c.args), L"") << c.name;
}

TEST_F(PageCommandsTest, MaximisedStateIsAnsweredAsTheDispatcherWritesReplies)
{
    EXPECT_EQ(command("getBaseWndbIsMax"), L"[\n    false\n]\n");
    // Asking changes nothing, nor do "showMaximized" and "showNormal".
    const Qt::WindowStates before = view->windowState();
    command("showMaximized");
    command("showNormal");
    EXPECT_EQ(view->windowState(), before);
    EXPECT_EQ(command("getBaseWndbIsMax"), L"[\n    false\n]\n");

    view->on_MaxAndNormal_Changed();
    EXPECT_EQ(command("getBaseWndbIsMax", L"[1, \"ignored\"]"), L"[\n    true\n]\n");

    std::wstring result = L"kept";
    view->OnProcessMessageReceived("getBaseWndbIsMax", L"[]", false, result);
    EXPECT_EQ(result, L"kept");
}

TEST_F(PageCommandsTest, ShowMinimiseFullScreenAndResize)
{
    view->hide();
    command("pageInited");
    EXPECT_TRUE(view->isVisible());

    command("resizeWindow", L"[640, 480]");
    EXPECT_EQ(view->size(), QSize(640, 480));
    {
        DebugLines debug;
        command("resizeWindow", L"[900]");
        EXPECT_EQ(debug.lines, QStringList{QStringLiteral(
                                   "ClientWindow::on_browser_receivedSyncMsg: error: resizeWindow need 2 arguments "
                                   "(QVariant(qlonglong, 900))")});
        EXPECT_EQ(view->size(), QSize(640, 480));
    }

    command("showMinimized");
    EXPECT_TRUE(view->windowState() & Qt::WindowMinimized);
    command("showFullScreen");
    EXPECT_TRUE(view->windowState() & Qt::WindowFullScreen);
}

// A page may not make the window vanish nor outgrow its screen; within those bounds it gets
// the size it asks for.
TEST_F(PageCommandsTest, PageSizesStayWithinTheScreen)
{
    const QSize screen = view->screen()->availableGeometry().size() - (view->frameGeometry().size() - view->size());
    ASSERT_GT(screen.width(), 300);
    ASSERT_GT(screen.height(), 300);
    const struct {
        const wchar_t *args;
        QSize size;
    } cases[] = {
        {L"[300, 200]", QSize(300, 200)},
        {L"[\"wide\", 200]", QSize(200, 200)},  // text reads as 0
        {L"[0, 0]", QSize(200, 100)},
        {L"[-100000, -1]", QSize(200, 100)},
        {L"[2147483647, 2147483647]", screen},
        {L"[100000, 300]", QSize(screen.width(), 300)},
        {L"[300, 1e300]", QSize(300, screen.height())},
        {L"[1099511627776, 300]", QSize(screen.width(), 300)},  // 2^40: its low 32 bits are 0
    };
    for (const auto &c : cases) {
        command("resizeWindow", c.args);
        EXPECT_EQ(view->size(), c.size) << QString::fromWCharArray(c.args).toStdString();
    }
}

TEST_F(PageCommandsTest, PagesLoadedByCommands)
{
    command("showMainPage");
    EXPECT_TRUE(view->isMaximized());
    ASSERT_EQ(pagesAskedFor(1), std::vector<std::wstring>{QString::fromLatin1(kHomePage).toStdWString()});

    command("showMainPage", L"[\"https://ebank.example.test/a\"]");
    command("backToLogin", L"[\"ignored\"]");
    command("loadUrl", L"[\"https://ebank.example.test/b\", 2]");
    {
        DebugLines debug;
        command("loadUrl");
        EXPECT_TRUE(debug.has(QStringLiteral("ClientWindow::on_browser_receivedSyncMsg: error: loadUrl need 1")));
    }
    const std::vector<std::wstring> expected{
        QString::fromLatin1(kHomePage).toStdWString(), L"https://ebank.example.test/a",
        QString::fromLatin1(kHomePage).toStdWString(), L"https://ebank.example.test/b"};
    EXPECT_EQ(pagesAskedFor(4), expected);
    QTest::qWait(150);
    EXPECT_EQ(context.newPages.size(), 4u);  // "loadUrl" without an address loads nothing
}

TEST_F(PageCommandsTest, PagesMayLoadOnlyWebAndArchiveAddresses)
{
    const struct {
        const char *command;
        const wchar_t *args;
        const wchar_t *loaded;  // null: refused with a log line
    } cases[] = {
        {"loadUrl", L"[\"http://ebank.example.test/a\"]", L"http://ebank.example.test/a"},
        {"loadUrl", L"[\"hvzips://cdn.example.test/halvor/dist/index.html\"]",
         L"hvzips://cdn.example.test/halvor/dist/index.html"},
        {"loadUrl", L"[\"file:///etc/passwd\"]", nullptr},
        {"loadUrl", L"[\"data:text/html,<b>x</b>\"]", nullptr},
        {"showMainPage", L"[\"javascript:alert(1)\"]", nullptr},
        {"showMainPage", L"[\"JavaScript:alert(1)\"]", nullptr},
        {"loadUrl", L"[\"/etc/passwd\"]", nullptr},
        {"loadUrl", L"[\"\"]", nullptr},
    };
    std::vector<std::wstring> expected;
    for (const auto &c : cases) {
        DebugLines debug;
        command(c.command, c.args);
        if (c.loaded) {
            expected.push_back(c.loaded);
            EXPECT_TRUE(debug.lines.isEmpty()) << c.command;
        } else {
            EXPECT_TRUE(debug.has(QString::fromLatin1(c.command) + QStringLiteral(": refused an address")))
                << c.command << ": " << debug.lines.join(QLatin1Char('|')).toStdString();
        }
    }
    EXPECT_EQ(pagesAskedFor(expected.size()), expected);
    QTest::qWait(150);
    EXPECT_EQ(context.newPages, expected);
}

// The steps themselves are PageDrag's (pagewindow_test.cpp).
TEST_F(PageCommandsTest, PageDragsTheWindow)
{
    const QPoint start = view->pos();
    QCursor::setPos(300, 300);
    command("dragWindow", L"[0]");
    QCursor::setPos(340, 315);
    command("dragWindow", L"[2]");
    EXPECT_EQ(view->pos(), start + QPoint(40, 15));

    DebugLines debug;
    command("dragWindow");
    EXPECT_EQ(debug.lines, QStringList{QStringLiteral(
                               "ClientWindow::on_browser_receivedSyncMsg: error: dragWindow need 1 arguments ()")});
}

TEST_F(PageCommandsTest, ArgumentsThatAreNoArrayRunNothing)
{
    const Qt::WindowStates before = view->windowState();
    DebugLines debug;
    EXPECT_EQ(command("showMinimized", L"{\"state\": 1}"), L"");
    EXPECT_EQ(command("getProxy", L"not json"), L"");  // not even the dispatcher answers
    EXPECT_EQ(view->windowState(), before);
    ASSERT_EQ(debug.lines.size(), 2);
    EXPECT_TRUE(debug.lines[0].startsWith(QStringLiteral("QCefWebView::onProcessMessageReceived: parse json failed")));
}

TEST_F(PageCommandsTest, OtherNamesGoToTheDispatcher)
{
    const Qt::WindowStates before = view->windowState();
    EXPECT_EQ(command("ShowMinimized"), kEmptyReply);  // names compare case-sensitively
    EXPECT_EQ(view->windowState(), before);
    EXPECT_EQ(command("login"), kEmptyReply);
    EXPECT_EQ(command("getProxy", L"[1]"), kEmptyReply);

    // The arguments reach the dispatcher: its count test sees them.
    DebugLines debug;
    EXPECT_EQ(command("runAppAsAdmin"), kEmptyReply);
    EXPECT_EQ(command("runAppAsAdmin", L"[\"/bin/true\", \"\"]"), kEmptyReply);
    EXPECT_EQ(debug.lines, QStringList{QStringLiteral(
                               "ClientWindow::on_browser_receivedSyncMsg: error: runAppAsAdmin need 2 arguments ()")});
}
