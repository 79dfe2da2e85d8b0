// The application context with real pages: which window a page belongs to, how its events
// and dialogs are routed, the error page, printing and the download pages. Fake windows;
// pages come from a loopback server.
#include "apps/ebank/ebank_ui/context/browsercontextimplprivate.h"
#include "apps/ebank/ebank_ui/context/builtinpages.h"
#include "apps/ebank/ebank_ui/context/contexttestfixture.h"
#include "testsupport/loopback_http_server.h"

#include <QElapsedTimer>
#include <QTest>

#include <functional>

// Reads the context's private record.
struct BrowserContextInspector {
    static vennic::RefPtr<vennic::Browser> browser(BrowserContextImpl &context, int id)
    {
        return context.d->m_host->GetBrowser(id);
    }
    static std::vector<int> downloadPages(BrowserContextImpl &context) { return context.d->m_downloadPageIds; }
};

namespace contexttest {
namespace {

::testing::Environment *const g_settings = ::testing::AddGlobalTestEnvironment(new ShippedSettings);

using testsupport::LoopbackHttpServer;

bool waitFor(const std::function<bool()> &done, int timeoutMs = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

LoopbackHttpServer::Response html(const QByteArray &body)
{
    return LoopbackHttpServer::ok(body, "text/html");
}

// The built-in pages are served by a loopback server standing in for the content network.
class PagesTest : public ContextTest
{
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        ASSERT_TRUE(server.isListening());
        server.setResponse(QStringLiteral("/halvor/dist/errorPage.html"),
                           html("<html><head><script>var vue = {setErrorCode: function (c) {"
                                " document.title = 'code:' + c; }, setFailedUrl: function (u) {"
                                " this.failedUrl = u; }};</script></head><body></body></html>"));
        server.setResponse(QStringLiteral("/halvor/dist/download.html"),
                           html("<html><head><title>downloads</title></head></html>"));
        server.setResponse(QStringLiteral("/print.html"),
                           html("<html><head><title>ready</title><script>window.print = function () {"
                                " document.title = 'printed'; };</script></head></html>"));
        server.setDefaultResponse(html("<html><head><title>page</title></head></html>"));
        ebank_ui::SetBuiltInPageHost(QStringLiteral("127.0.0.1:%1").arg(server.port()));
        mainUrl.clear();
    }

    vennic::RefPtr<vennic::Browser> browser(int id) { return BrowserContextInspector::browser(*context, id); }
    std::wstring address(const QString &path) { return server.url(path).toString().toStdWString(); }
    bool waitForLine(const std::string &line) { return waitFor([&] { return journal.has(line); }); }
    // The address the page shows now.
    std::wstring pageAddress(int id)
    {
        return browser(id) ? browser(id)->GetMainFrame()->GetURL().toStdWString() : std::wstring();
    }
    // The journal line of window's page showing the error page.
    static std::string errorPageShown(const std::string &window)
    {
        return window + " address " + narrow(g_errorPageUrl);
    }

    LoopbackHttpServer server;
};

TEST_F(PagesTest, APageBelongsToTheWindowItWasCreatedInWhateverIsCurrent)
{
    context->InitEBankView(L"about:blank");
    context->AddNewDialogView(std::wstring());
    ASSERT_EQ(current(), "dialog1");

    const int id = context->NewPage(handle("main"), address(QStringLiteral("/a")), false);
    ASSERT_GE(id, 0);
    EXPECT_TRUE(journal.has("main created " + std::to_string(id)));
    EXPECT_EQ(context->GetViewByBrowser(browser(id)), view("main"));
    EXPECT_TRUE(waitForLine("main title page"));
    EXPECT_FALSE(journal.has("dialog1 title page"));
}

TEST_F(PagesTest, APageInNoWindowGoesToTheCurrentWindowOrNowhere)
{
    QWidget loose;
    // No window yet, so no current one: the page gets no record.
    const int orphan = context->NewPage(&loose, L"about:blank", false);
    ASSERT_GE(orphan, 0);
    vennic::RefPtr<vennic::Browser> page = browser(orphan);
    EXPECT_EQ(context->GetViewByBrowser(page), nullptr);
    bool suppress = false;
    EXPECT_EQ(context->OnSelectClientCertificate(page, false, QStringLiteral("h"), 443, {}), -1);
    EXPECT_FALSE(context->OnJSDialog(page, QString(), vennic::JSDIALOGTYPE_ALERT, QString(), QString(), nullptr,
                                     suppress));
    EXPECT_FALSE(context->OnFileDialog(page, vennic::FILE_DIALOG_OPEN, QString(), QString(), {}, 0, nullptr));
    EXPECT_TRUE(context->OnNavigateBlocked(page, L"http://blocked.test/", std::string(), std::string()));

    context->InitEBankView(L"about:blank");
    const int adopted = context->NewPage(&loose, L"about:blank", false);
    EXPECT_TRUE(journal.has("main created " + std::to_string(adopted)));
    EXPECT_EQ(context->GetViewByBrowser(browser(adopted)), view("main"));
    EXPECT_FALSE(journal.has("main created " + std::to_string(orphan)));
}

TEST_F(PagesTest, TheOwningWindowAnswersDialogsButBlocksAlwaysStand)
{
    context->InitEBankView(L"about:blank");
    const int id = context->NewPage(handle("main"), L"about:blank", false);
    vennic::RefPtr<vennic::Browser> page = browser(id);
    bool suppress = false;
    EXPECT_EQ(context->OnSelectClientCertificate(page, false, QStringLiteral("h"), 443, {}), 2);
    EXPECT_TRUE(context->OnJSDialog(page, QString(), vennic::JSDIALOGTYPE_ALERT, QString(), QString(), nullptr,
                                    suppress));
    EXPECT_TRUE(context->OnFileDialog(page, vennic::FILE_DIALOG_OPEN, QString(), QString(), {}, 0, nullptr));
    EXPECT_TRUE(context->OnNavigateBlocked(page, L"http://blocked.test/", std::string(), std::string()));
    EXPECT_TRUE(journal.has("main navigateBlocked http://blocked.test/"));
    EXPECT_TRUE(context->OnNewPageBlocked(page, L"http://blocked.test/"));
}

TEST_F(PagesTest, AClosedPageReachesItsWindowThenIsForgotten)
{
    context->InitEBankView(L"about:blank");
    const int id = context->NewPage(handle("main"), L"about:blank", false);
    vennic::RefPtr<vennic::Browser> page = browser(id);
    context->DelPage(id);
    ASSERT_TRUE(waitForLine("main closed " + std::to_string(id)));
    EXPECT_TRUE(journal.has("main closing " + std::to_string(id)));
    EXPECT_EQ(context->GetViewByBrowser(page), nullptr);
}

TEST_F(PagesTest, ALoadErrorShowsTheErrorPageWithItsCodeInTheFailingPagesWindow)
{
    context->InitEBankView(L"about:blank");
    context->AddNewDialogView(std::wstring());
    ASSERT_EQ(current(), "dialog1");

    const int id = context->NewPage(handle("main"), LoopbackHttpServer::refusedUrl().toString().toStdWString(), false);
    ASSERT_GE(id, 0);
    EXPECT_TRUE(waitForLine("main title code:-102"));
    EXPECT_EQ(pageAddress(id), g_errorPageUrl);
    EXPECT_FALSE(journal.has("dialog1 title code:-102"));
}

// The error page takes the place of the address that failed, as a browser's does: back leaves
// it for the page before without asking for the failed address again, and forward shows it
// again with its failure.
TEST_F(PagesTest, TheErrorPageTakesTheFailedEntrysPlaceSoBackLeavesIt)
{
    context->InitEBankView(L"about:blank");
    const std::wstring before = address(QStringLiteral("/before"));
    const int id = context->NewPage(handle("main"), before, false);
    ASSERT_TRUE(waitForLine("main title page"));
    context->LoadURL(id, LoopbackHttpServer::refusedUrl(QStringLiteral("/failed")).toString().toStdWString());
    ASSERT_TRUE(waitForLine("main title code:-102"));
    ASSERT_EQ(journal.count(errorPageShown("main")), 1);

    context->GoBack(id);
    EXPECT_TRUE(waitFor([&] { return pageAddress(id) == before && !browser(id)->IsLoading(); }));
    // Nothing failed again meanwhile.
    QTest::qWait(500);
    EXPECT_EQ(pageAddress(id), before);
    EXPECT_EQ(journal.count(errorPageShown("main")), 1);
    EXPECT_FALSE(browser(id)->CanGoBack());

    context->GoForward(id);
    EXPECT_TRUE(waitFor([&] { return journal.count(errorPageShown("main")) == 2; }));
    EXPECT_TRUE(waitFor([&] { return journal.count("main title code:-102") == 2; }));
}

// A reload of the error page tries the address that failed again, as the page's own retry does;
// any other page simply reloads.
TEST_F(PagesTest, ReloadingTheErrorPageTriesTheFailedAddressAgain)
{
    context->InitEBankView(L"about:blank");
    const int id = context->NewPage(handle("main"), LoopbackHttpServer::refusedUrl().toString().toStdWString(), false);
    ASSERT_GE(id, 0);
    ASSERT_TRUE(waitForLine("main title code:-102"));
    ASSERT_EQ(journal.count(errorPageShown("main")), 1);

    // The failed address fails again, so the error page comes anew.
    context->ReLoad(id);
    EXPECT_TRUE(waitFor([&] { return journal.count(errorPageShown("main")) == 2; }));

    const int other = context->NewPage(handle("main"), address(QStringLiteral("/plain")), false);
    ASSERT_TRUE(waitFor([&] { return server.requestCount() > 0 && journal.has("main title page"); }));
    const int before = server.requestCount();
    context->ReLoad(other);
    EXPECT_TRUE(waitFor([&] { return server.requestCount() > before; }));
    EXPECT_EQ(journal.count(errorPageShown("main")), 2);
}

// Two windows failing at once: each error page holds, and so retries, its own window's address,
// not the later failure of the other window.
TEST_F(PagesTest, EachWindowsErrorPageHoldsItsOwnFailedAddress)
{
    server.setResponse(QStringLiteral("/halvor/dist/errorPage.html"),
                       html("<html><head><script>var vue = {setErrorCode: function () {}, setFailedUrl: function (u) {"
                            " document.title = 'failed ' + u; }};</script></head><body></body></html>"));
    context->InitEBankView(L"about:blank");
    context->AddNewDialogView(std::wstring());
    QUrl first = LoopbackHttpServer::refusedUrl();
    first.setPath(QStringLiteral("/first"));
    QUrl second = first;
    second.setPath(QStringLiteral("/second"));

    ASSERT_GE(context->NewPage(handle("main"), first.toString().toStdWString(), false), 0);
    ASSERT_GE(context->NewPage(handle("dialog1"), second.toString().toStdWString(), false), 0);
    EXPECT_TRUE(waitForLine("main title failed " + first.toString().toStdString()));
    EXPECT_TRUE(waitForLine("dialog1 title failed " + second.toString().toStdString()));
    EXPECT_FALSE(journal.has("main title failed " + second.toString().toStdString()));
}

// The tabs of one window fail each on its own: each tab shows its error page, holding its own
// address, and none shows another tab's.
TEST_F(PagesTest, EachTabKeepsItsOwnFailure)
{
    server.setResponse(QStringLiteral("/halvor/dist/errorPage.html"),
                       html("<html><head><script>var vue = {setErrorCode: function () {}, setFailedUrl: function (u) {"
                            " document.title = 'failed ' + u; }};</script></head><body></body></html>"));
    context->InitEBankView(L"about:blank");
    const vennic::WindowHandle tabs = context->AddNewBrowserView(std::wstring());
    const QUrl first = LoopbackHttpServer::refusedUrl(QStringLiteral("/first"));
    const QUrl second = LoopbackHttpServer::refusedUrl(QStringLiteral("/second"));

    const int firstTab = context->NewPage(tabs, first.toString().toStdWString(), false);
    ASSERT_TRUE(waitFor([&] { return pageAddress(firstTab) == g_errorPageUrl; }));
    const int secondTab = context->NewPage(tabs, second.toString().toStdWString(), false);
    ASSERT_TRUE(waitFor([&] { return pageAddress(secondTab) == g_errorPageUrl; }));
    EXPECT_TRUE(waitForLine("browser1 title failed " + second.toString().toStdString()));
    EXPECT_EQ(journal.count("browser1 title failed " + first.toString().toStdString()), 1);

    // The first tab's error page, shown again, still holds its own address.
    context->ReLoad(firstTab);
    EXPECT_TRUE(waitFor([&] { return journal.count("browser1 title failed " + first.toString().toStdString()) == 2; }));
    EXPECT_EQ(journal.count("browser1 title failed " + second.toString().toStdString()), 1);
}

// The find key reaches the window of the page it was pressed in, also when the window that was
// current (a dialog) has closed since.
TEST_F(PagesTest, TheFindKeyReachesThePagesOwnWindow)
{
    context->InitEBankView(L"about:blank");
    const int id = context->NewPage(handle("main"), L"about:blank", false);
    ASSERT_GE(id, 0);
    const vennic::WindowHandle dialog = context->AddNewDialogView(std::wstring());
    context->CloseView(dialog);
    ASSERT_EQ(context->GetBrowserViewHandle(), nullptr);

    context->OnKeyboardEmitted(browser(id), 87);
    context->OnKeyboardEmitted(browser(id), 70);
    EXPECT_TRUE(journal.has("main key 70"));
    EXPECT_FALSE(journal.has("main key 87"));
}

TEST_F(PagesTest, AnErrorPageThatFailsItselfIsNotLoadedAgain)
{
    // The built-in pages' host answers nothing.
    LoopbackHttpServer silent;
    LoopbackHttpServer::Response cut;
    cut.delivery = LoopbackHttpServer::Delivery::CutBeforeHeaders;
    silent.setDefaultResponse(cut);
    ebank_ui::SetBuiltInPageHost(QStringLiteral("127.0.0.1:%1").arg(silent.port()));
    context->InitEBankView(L"about:blank");
    const int id = context->NewPage(handle("main"), LoopbackHttpServer::refusedUrl().toString().toStdWString(), false);
    ASSERT_TRUE(waitFor([&] { return silent.requestCount() > 0 && pageAddress(id) == g_errorPageUrl; }));
    // The error page's own failure would ask for it again at once; give it the time.
    waitFor([&] { return silent.requestCount() > 1; }, 2000);
    EXPECT_EQ(silent.requestCount(), 1);
}

TEST_F(PagesTest, TheErrorPageWithoutAnErrorGetsAnEmptyCode)
{
    context->InitEBankView(L"about:blank");
    context->NewPage(handle("main"), g_errorPageUrl, false);
    EXPECT_TRUE(waitForLine("main title code:undefined"));
}

TEST_F(PagesTest, PrintingRunsThePagesPrint)
{
    context->InitEBankView(L"about:blank");
    const int id = context->NewPage(handle("main"), address(QStringLiteral("/print.html")), false);
    ASSERT_TRUE(waitForLine("main title ready"));
    context->PrintPage(id);
    EXPECT_TRUE(waitForLine("main title printed"));
    context->PrintPage(id + 1000);  // no such page: nothing happens
}

TEST_F(PagesTest, DownloadPagesAreKnownByTheirAddressNotByAnAddressContainingIt)
{
    context->InitEBankView(L"about:blank");
    const int downloads = context->NewPage(handle("main"), g_downloadPageUrl, false);
    const int other = context->NewPage(
        handle("main"), address(QStringLiteral("/other?u=") + QString::fromStdWString(g_downloadPageUrl)), false);
    const int withFragment = context->NewPage(handle("main"), g_downloadPageUrl + L"#/list", false);
    ASSERT_GE(downloads, 0);
    ASSERT_GE(other, 0);
    EXPECT_EQ(BrowserContextInspector::downloadPages(*context), (std::vector<int>{downloads, withFragment}));

    ASSERT_TRUE(waitFor([&] { return ebank_ui::IsDownloadPageUrl(browser(downloads)->GetMainFrame()->GetURL().toStdWString()); }));
    context->DelPage(downloads);
    context->DelPage(other);
    EXPECT_EQ(BrowserContextInspector::downloadPages(*context), (std::vector<int>{withFragment}));
}

}  // namespace
}  // namespace contexttest
