// The main window's start while its start-up download stalls: the server takes the request and
// never answers. The window shows that the home page is on its way, makes its page meanwhile,
// and quitting or closing during the wait leaves nothing acting and no file touched.
#include "apps/ebank/ebank_ui/mainwindow/ebankviewimpl.h"

#include "apps/ebank/ebank_ui/pagedialogs/pagedialogprovider.h"
#include "apps/ebank/ebank_ui/pagewindow/recordingcontext_test.h"
#include "apps/ebank/services/config/datapaths.h"
#include "apps/ebank/services/pubfunc/pubfunc.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/settings_environment.h"
#include "vennic/browser/kov_browser_host.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using windowtest::Call;
using testsupport::LoopbackHttpServer;

const char kConfigPath[] = "/prod/BrowserConfig.json";
LoopbackHttpServer *g_server = nullptr;

// The build settings name a configuration server that accepts and never answers; it lives as
// long as the tests run.
::testing::Environment *const stalledServer =
    ::testing::AddGlobalTestEnvironment(new testsupport::SettingsEnvironment([]() -> QByteArray {
        g_server = new LoopbackHttpServer;
        EXPECT_TRUE(g_server->isListening());
        LoopbackHttpServer::Response stall;
        stall.delivery = LoopbackHttpServer::Delivery::StallBeforeHeaders;
        g_server->setDefaultResponse(stall);
        return "g_keyConfigFile=StartupKey012345\ng_downloadconfig_url=" +
               g_server->url(QString::fromLatin1(kConfigPath)).toEncoded() + "\n";
    }));

// Pages are made on the address the window asks for (the shared recording context makes every
// page on about:blank).
class AddressContext : public windowtest::RecordingContext<EBankViewImpl>
{
public:
    int NewPage(vennic::WindowHandle parent, const std::wstring &url, bool flag) override
    {
        calls.push_back(Call("NewPage", -1, url, QRect(), parent, flag));
        const size_t index = calls.size() - 1;
        const int id = m_pages.NewPage(parent, url, vennic::BrowserSettings(), flag);
        calls[index].id = id;
        return id;
    }

private:
    vennic::KovBrowserHost m_pages{this};
};

// Accepts every question the window asks.
class AcceptingQuestions : public ebank_ui::PageDialogProvider
{
public:
    void askQuestion(const ebank_ui::QuestionBox &box, std::function<void(int)> answered) override
    {
        answered(box.acceptButton);
    }
};

int configRequests()
{
    int count = 0;
    for (const LoopbackHttpServer::Request &request : g_server->requests())
        count += request.target == kConfigPath;
    return count;
}

class StartupWaitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(DataPaths::cacheFolder()).removeRecursively();
        pubFunc::GetInstance()->setNetworkTimeoutMs(10000);
        requestsBefore = configRequests();
        view.reset(new EBankViewImpl(&context));
        context.view = view.get();
        view->AfterStartupTasks([this] { ++settled; });
    }
    void TearDown() override
    {
        context.view = nullptr;
        view.reset();
        pubFunc::GetInstance()->setNetworkTimeoutMs(10000);
    }

    // Waits until the window's page exists and the configuration request has reached the server.
    void waitForPageAndRequest()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !context.callsNamed("ShowPage").empty(); }, 20000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return configRequests() > requestsBefore; }, 10000));
    }
    // What a person sees in the middle of the page area: the waiting text or the page.
    QWidget *frontOfPageArea()
    {
        QWidget *host = view->GetContanierHandle();
        return host->childAt(host->rect().center());
    }
    // Files the start-up download would write once it ended.
    static bool anyRefreshFile()
    {
        return QFile::exists(DataPaths::browserConfigFile()) || QFile::exists(DataPaths::homeZipFile()) ||
               QFile::exists(DataPaths::clientCertFlagFile());
    }

    AddressContext context;
    std::unique_ptr<EBankViewImpl> view;
    int settled = 0;
    int requestsBefore = 0;
};

}  // namespace

TEST_F(StartupWaitTest, TheWindowShowsTheHomePageIsComingAndMakesItsPageMeanwhile)
{
    // At once, before the event loop runs: the host's text, never an empty window.
    auto *label = view->findChild<QLabel *>(QStringLiteral("openingHomePage"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("即将为您打开网银客户端主页..."));
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->parentWidget(), view->GetContanierHandle());

    waitForPageAndRequest();
    // The page exists, without an address, and the text stays in front of it while the server
    // is silent.
    ASSERT_EQ(context.callsNamed("NewPage").size(), 1u);
    EXPECT_EQ(context.callsNamed("NewPage").front().url, std::wstring());
    EXPECT_EQ(frontOfPageArea(), label);
    QTest::qWait(300);
    EXPECT_EQ(settled, 0);
    EXPECT_TRUE(context.callsNamed("LoadURL").empty());
    EXPECT_FALSE(anyRefreshFile());
}

TEST_F(StartupWaitTest, TheWaitEndsAtTheTimeLimitAndTheStartGoesOn)
{
    // The limit stays the network limit; shortened here so the test does not wait 10 s.
    view.reset();
    pubFunc::GetInstance()->setNetworkTimeoutMs(1500);
    view.reset(new EBankViewImpl(&context));
    context.view = view.get();
    view->AfterStartupTasks([this] { ++settled; });
    waitForPageAndRequest();
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled > 0; }, 20000));
    EXPECT_EQ(settled, 1);
    // The text stays until the page shows the first address it is given.
    auto *label = view->findChild<QLabel *>(QStringLiteral("openingHomePage"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(frontOfPageArea(), label);
    view->OnSetAddress(context.lastBrowser, L"about:blank");
    EXPECT_NE(view->findChild<QLabel *>(QStringLiteral("openingHomePage")), nullptr);
    view->OnSetAddress(context.lastBrowser, L"https://ebank.example.test/home/index.html");
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("openingHomePage")), nullptr);
    EXPECT_TRUE(QFile::exists(DataPaths::clientCertFlagFile()));  // the refresh ran to its end
}

// Quitting ends the loop and the context destroys its windows; closing the window asks, then
// closes its page and the window.
TEST_F(StartupWaitTest, QuittingOrClosingDuringTheWaitLeavesNothingActing)
{
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed" : "destroyed");
        if (close) {
            TearDown();
            SetUp();
        }
        pubFunc::GetInstance()->setNetworkTimeoutMs(1500);
        waitForPageAndRequest();
        if (close) {
            AcceptingQuestions yes;
            ebank_ui::PageDialogProvider *previous = ebank_ui::SetPageDialogProvider(&yes);
            view->close();
            ebank_ui::SetPageDialogProvider(previous);
            EXPECT_EQ(context.callsNamed("DelPage").size(), 1u);  // the page is closed first
        } else {
            context.view = nullptr;
            view.reset();
        }
        const size_t pagesAskedFor = context.callsNamed("NewPage").size();
        QTest::qWait(2500);  // past the time limit: a download still running would have ended
        EXPECT_EQ(settled, 0);
        EXPECT_FALSE(anyRefreshFile());
        EXPECT_EQ(context.callsNamed("NewPage").size(), pagesAskedFor);
        EXPECT_TRUE(context.callsNamed("LoadURL").empty());
    }
}
