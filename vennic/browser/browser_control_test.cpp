// Engine tests of the browser control and the page API: real pages under offscreen Qt,
// loopback servers only.
#include "vennic/browser/browser_test_fixture.h"

namespace vennic {
namespace {

using namespace testing_support;

::testing::Environment *const g_localhost = ::testing::AddGlobalTestEnvironment(new LocalhostOnLoopback);

// The delegate's hook runs inside NewPage, so idSeenInside is already set when the call returns.
// Comparing it with the returned id shows that the event and the result speak of the same page.
TEST_F(PageApiTest, NewPageIsReportedBeforeItReturnsAndPlacedOnlyWhenShown)
{
    int idSeenInside = -1;
    delegate.onCreated = [&](RefPtr<Browser> browser) { idSeenInside = browser->GetIdentifier(); };
    const int id = host->NewPage(container, L"about:blank", BrowserSettings(), true);
    ASSERT_GE(id, 0);
    EXPECT_EQ(idSeenInside, id);
    EXPECT_TRUE(delegate.has("created", id));
    EXPECT_EQ(delegate.count("popupCreated"), 0);

    QWidget *view = viewOf(id);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), container);
    // The page already has its view and parent here but no area, so nothing covers the window
    // until ShowPage gives it a place.
    EXPECT_TRUE(view->geometry().isEmpty());

    host->ShowPage(id, 10, 20, 300, 200);
    EXPECT_EQ(view->geometry(), QRect(10, 20, 300, 200));
    EXPECT_TRUE(view->isVisible());

    host->HidePage(id);
    EXPECT_FALSE(view->isVisible());
    // Invalidate is called on a hidden page on purpose: it must move the view and show it again.
    // The pointer comparison that follows checks that the same widget is reused, not replaced by a
    // new one.
    host->Invalidate(id, 5, 6, 400, 250);
    EXPECT_EQ(viewOf(id), view);
    EXPECT_EQ(view->geometry(), QRect(5, 6, 400, 250));
    EXPECT_TRUE(view->isVisible());
}

// The tab bar is a child of the window but lies outside the page's view, the case in which
// mayTakeFocus answers false.
TEST_F(PageApiTest, ShowingAPageDoesNotTakeTheFocusFromAnotherChild)
{
    auto *tabBar = new QWidget(window.get());
    tabBar->setFocusPolicy(Qt::StrongFocus);
    tabBar->setGeometry(0, 0, 100, 20);
    tabBar->show();
    // The window has to be active first, both for the tab bar to get the focus and for the page's
    // own focus check to get past its first condition. The wait is needed because the focus may
    // change only once events have run.
    QApplication::setActiveWindow(window.get());
    tabBar->setFocus();
    ASSERT_TRUE(waitFor([&]() { return tabBar->hasFocus(); }));

    const int id = host->NewPage(container, L"about:blank", BrowserSettings(), false);
    host->ShowPage(id, 0, 20, 800, 580);
    EXPECT_TRUE(tabBar->hasFocus());

    // With nothing else focused the shown page takes the focus.
    tabBar->clearFocus();
    // The same page is shown a second time, as a resize would do, with the height changed from 580
    // to 560. With no focus widget left in the window, this call may take the focus.
    host->ShowPage(id, 0, 20, 800, 560);
    QWidget *view = viewOf(id);
    EXPECT_TRUE(waitFor([&]() {
        QWidget *focus = QApplication::focusWidget();
        // The focus may land on an inner widget of the web view, so a descendant of view is
        // accepted too.
        return focus && (focus == view || view->isAncestorOf(focus));
    }));
}

// Uses a control of its own next to the fixture's host, with the same delegate, so both record
// into one event list. The control is a local and is destroyed before the fixture's delegate.
TEST_F(PageApiTest, AnyBrowserIsTheOldestOpenPage)
{
    BrowserControl control(&delegate);
    const int first = control.CreateBrowserSync(container, L"about:blank", QRect(), BrowserSettings(),
                                                DictionaryValue::Create(), nullptr);
    const int second = control.CreateBrowserSync(container, L"about:blank", QRect(), BrowserSettings(),
                                                 DictionaryValue::Create(), nullptr);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    // Different ids are a precondition for the rest: with equal ones, GetBrowser would find the
    // first page for both, and the checks on the oldest page would prove nothing.
    ASSERT_NE(first, second);
    ASSERT_TRUE(control.GetAnyBrowser());
    EXPECT_EQ(control.GetAnyBrowser()->GetIdentifier(), first);
    EXPECT_EQ(control.GetWindowHandle(second), control.GetBrowser(second)->GetHost()->GetWindowHandle());

    control.CloseBrowser(first);
    // CloseBrowser only starts the close, so the lookups below have to wait until the page is
    // reported as closed.
    ASSERT_TRUE(waitFor([&]() { return delegate.has("closed", first); }));
    // The view was out of its parent when the application heard of the close.
    EXPECT_TRUE(delegate.has("closing", first));
    EXPECT_EQ(delegate.parentSeenWhileClosing, nullptr);
    EXPECT_FALSE(control.GetBrowser(first));
    ASSERT_TRUE(control.GetAnyBrowser());
    // With the first page gone, the second has moved to the front of the list and is now the
    // oldest.
    EXPECT_EQ(control.GetAnyBrowser()->GetIdentifier(), second);

    control.CloseBrowser(second);
    ASSERT_TRUE(waitFor([&]() { return delegate.has("closed", second); }));
    // The list is empty now, which is the case GetAnyBrowser answers with null.
    EXPECT_FALSE(control.GetAnyBrowser());
}

// The page's unload handler sends a beacon, a request the browser can still deliver while the page
// goes away. Its arrival at the server is the proof that the handler ran.
TEST_F(PageApiTest, ClosingRunsTheUnloadHandlers)
{
    LoopbackServer server;
    const int id = newLoadedPage(server.url(QStringLiteral("/page")));
    ASSERT_GE(id, 0);
    runScript(id, QStringLiteral("window.addEventListener('unload', function() {"
                                 " navigator.sendBeacon('/unloaded', 'bye'); });"));
    host->DelPage(id);
    ASSERT_TRUE(waitFor([&]() { return delegate.has("closed", id); }));
    // Waited for separately, because the beacon travels on its own and may reach the server after
    // the page is reported as closed.
    EXPECT_TRUE(waitFor([&]() { return !server.requestsFor("/unloaded").empty(); }));
}

TEST_F(PageApiTest, UnknownIdsDoNothing)
{
    const int id = host->NewPage(container, L"about:blank", BrowserSettings(), false);
    // Covers the value that failed creation returns, zero, and an id well beyond the one page that
    // exists. Each call must return quietly, and the queries must give false, null or an empty
    // string.
    for (int unknown : {-1, 0, id + 1000}) {
        host->ShowPage(unknown, 1, 2, 3, 4);
        host->Invalidate(unknown, 1, 2, 3, 4);
        host->HidePage(unknown);
        host->LoadURL(unknown, L"http://127.0.0.1:1/");
        host->LoadWithPostData(unknown, L"http://127.0.0.1:1/", "a", "text/plain");
        host->ReLoad(unknown);
        host->StopLoad(unknown);
        host->GoBack(unknown);
        host->GoForward(unknown);
        host->UpdateZoom(unknown, 1);
        host->DelPage(unknown);
        EXPECT_FALSE(host->GetBrowser(unknown));
        EXPECT_FALSE(host->CanGoBack(unknown));
        EXPECT_FALSE(host->CanGoForward(unknown));
        EXPECT_EQ(host->GetFinalURL(unknown), std::wstring());
    }
    // A close would be reported later, from the event loop. Letting events run for a moment gives
    // a wrongly started one the chance to show up in the count below.
    QTest::qWait(100);
    EXPECT_EQ(delegate.count("closing"), 0);
    EXPECT_TRUE(host->GetBrowser(id));
    // The real page was never shown, so its geometry must still be empty. A ShowPage or Invalidate
    // that had hit it by mistake would have left an area of 3 by 4.
    EXPECT_TRUE(viewOf(id)->geometry().isEmpty());

    // A page that has closed is an unknown id too.
    host->DelPage(id);
    ASSERT_TRUE(waitFor([&]() { return delegate.has("closed", id); }));
    EXPECT_FALSE(host->CanGoBack(id));
    EXPECT_EQ(host->GetFinalURL(id), std::wstring());
}

TEST_F(PageApiTest, ANonLiveParentHandleMakesNoPage)
{
    QWidget *gone = new QWidget;
    delete gone;  // only compared, never used
    EXPECT_EQ(host->NewPage(gone, L"about:blank", BrowserSettings(), false), -1);
    // The refusal must come before any page is made: besides the -1, the application must not hear
    // of a page.
    EXPECT_EQ(delegate.count("created"), 0);
}

TEST_F(PageApiTest, LoadWithPostDataSendsTheExactBodyAndContentType)
{
    LoopbackServer server;
    const int id = host->NewPage(container, L"", BrowserSettings(), false);
    // The length is given because the bytes include a zero, at which the constructor without a
    // length would stop after nine bytes. The twelve are six ASCII characters, three bytes of one
    // UTF-8 character, the zero, the z and the literal's own terminating zero. The z also ends the
    // hex escape, as it is not a hex digit.
    const std::string body("a=1&b=\xE4\xB8\xAD\x00z", 12);
    host->LoadWithPostData(id, server.url(QStringLiteral("/post")).toStdWString(), body,
                           "application/x-www-form-urlencoded; charset=UTF-8");
    ASSERT_TRUE(waitFor([&]() { return !server.requestsFor("/post").empty(); }));
    const auto request = server.requestsFor("/post").front();
    EXPECT_EQ(request.method, QByteArray("POST"));
    // Built with an explicit size for the same reason, so the bytes from the zero onwards are
    // compared too.
    EXPECT_EQ(request.body, QByteArray(body.data(), int(body.size())));
    EXPECT_EQ(request.header("Content-Type"),
              QByteArray("application/x-www-form-urlencoded; charset=UTF-8"));

    // An empty body still makes a POST with the one header.
    host->LoadWithPostData(id, server.url(QStringLiteral("/empty")).toStdWString(), std::string(), "text/plain");
    ASSERT_TRUE(waitFor([&]() { return !server.requestsFor("/empty").empty(); }));
    const auto empty = server.requestsFor("/empty").front();
    EXPECT_EQ(empty.method, QByteArray("POST"));
    EXPECT_EQ(empty.body, QByteArray());
    EXPECT_EQ(empty.header("Content-Type"), QByteArray("text/plain"));
}

TEST_F(PageApiTest, TheIdentifyingCookieReachesLocalhost)
{
    LoopbackServer server;
    // The address is put together by hand because the host name has to be localhost; the port is
    // that of the test server.
    const QString url = QStringLiteral("http://localhost:%1/cookie").arg(server.port());
    const int id = host->NewPage(container, url.toStdWString(), BrowserSettings(), false);
    ASSERT_GE(id, 0);
    ASSERT_TRUE(waitFor([&]() { return !server.requestsFor("/cookie").empty(); }));
    // The whole header is compared, so a missing cookie, a different value or an additional cookie
    // would fail.
    EXPECT_EQ(server.requestsFor("/cookie").front().header("Cookie"), QByteArray("Browser=kovBrowser"));
}

TEST_F(PageApiTest, HistoryAndFinalUrl)
{
    LoopbackServer server;
    const int id = newLoadedPage(server.url(QStringLiteral("/one")));
    ASSERT_GE(id, 0);
    EXPECT_EQ(host->GetFinalURL(id), server.url(QStringLiteral("/one")).toStdWString());
    EXPECT_FALSE(host->CanGoBack(id));

    host->LoadURL(id, server.url(QStringLiteral("/two")).toStdWString());
    // Address and history state are awaited together, since one may change before the other.
    // GoBack is sent only when both hold.
    ASSERT_TRUE(waitFor([&]() { return host->GetFinalURL(id) == server.url(QStringLiteral("/two")).toStdWString()
                                       && host->CanGoBack(id); }));
    host->GoBack(id);
    ASSERT_TRUE(waitFor([&]() { return host->GetFinalURL(id) == server.url(QStringLiteral("/one")).toStdWString(); }));
    EXPECT_TRUE(waitFor([&]() { return host->CanGoForward(id); }));
    host->GoForward(id);
    EXPECT_TRUE(waitFor([&]() { return host->GetFinalURL(id) == server.url(QStringLiteral("/two")).toStdWString(); }));
    // The page has been requested before, so the count is taken first and only an increase is
    // asked for. An exact number would depend on whether going forward fetched the page again.
    const size_t before = server.requestsFor("/two").size();
    host->ReLoad(id);
    EXPECT_TRUE(waitFor([&]() { return server.requestsFor("/two").size() > before; }));
}

// A page shown in place of the engine's error page takes the failed address's history entry:
// back goes to the page before. A page that shows no error page by then keeps its own entry.
TEST_F(PageApiTest, APageReplacesTheErrorPageInItsHistoryEntry)
{
    LoopbackServer server;
    const int id = newLoadedPage(server.url(QStringLiteral("/before")));
    ASSERT_GE(id, 0);
    // An address that refuses the connection makes the load fail, which brings up the error page
    // this test needs.
    host->LoadURL(id, testsupport::LoopbackHttpServer::refusedUrl().toString().toStdWString());
    ASSERT_TRUE(waitFor([&]() { return delegate.count("loadError") == 1 && delegate.has("loadEnd", id); }));

    // The history is now /before, then the refused address. After the replacement it must be
    // /before, then /shown, without a third entry.
    host->GetBrowser(id)->GetMainFrame()->ReplaceErrorPage(server.url(QStringLiteral("/shown")));
    ASSERT_TRUE(waitFor([&]() {
        return host->GetFinalURL(id) == server.url(QStringLiteral("/shown")).toStdWString()
               && !host->GetBrowser(id)->IsLoading();
    }));
    // One step back has to reach /before. Had /shown been added as a new entry, this step would
    // lead to the refused address instead.
    host->GoBack(id);
    ASSERT_TRUE(
        waitFor([&]() { return host->GetFinalURL(id) == server.url(QStringLiteral("/before")).toStdWString(); }));
    EXPECT_FALSE(host->CanGoBack(id));

    // The page before shows no error page: it stays.
    host->GetBrowser(id)->GetMainFrame()->ReplaceErrorPage(server.url(QStringLiteral("/never")));
    // That nothing happens cannot be waited for as a condition, so the test gives a wrong load a
    // full second to reach the server.
    QTest::qWait(1000);
    EXPECT_TRUE(server.requestsFor("/never").empty());
    EXPECT_EQ(host->GetFinalURL(id), server.url(QStringLiteral("/before")).toStdWString());
}

TEST_F(PageApiTest, ZoomKeepsTheLevelAndClampsTheFactor)
{
    const int id = host->NewPage(container, L"about:blank", BrowserSettings(), false);
    RefPtr<Browser> browser = host->GetBrowser(id);
    for (int i = 0; i < 16; ++i)
        host->UpdateZoom(id, 5);
    // The level ends at 8.0 after sixteen calls, and the further call below leaves it there: this
    // is the upper bound.
    EXPECT_DOUBLE_EQ(browser->GetHost()->GetZoomLevel(), 8.0);
    host->UpdateZoom(id, 1);
    EXPECT_DOUBLE_EQ(browser->GetHost()->GetZoomLevel(), 8.0);
    // The factor is 1.2 to the power of the level: 1.2^8 is about 4.29982, within the tolerance of
    // 4.2998.
    EXPECT_NEAR(browser->GetQtPage()->zoomFactor(), 4.2998, 1e-3);
    // Zero resets instead of stepping: the level goes from 8.0 straight to 0.0, and 1.2^0 gives
    // the factor 1.0.
    host->UpdateZoom(id, 0);
    EXPECT_DOUBLE_EQ(browser->GetHost()->GetZoomLevel(), 0.0);
    EXPECT_DOUBLE_EQ(browser->GetQtPage()->zoomFactor(), 1.0);
    for (int i = 0; i < 17; ++i)
        host->UpdateZoom(id, -1);
    EXPECT_DOUBLE_EQ(browser->GetHost()->GetZoomLevel(), -8.0);
    // 1.2^-8 is below what the engine accepts: the smallest factor applies.
    EXPECT_DOUBLE_EQ(browser->GetQtPage()->zoomFactor(), 0.25);
}

// The host is destroyed right after the close is asked for, with no event loop run by the test in
// between, so the close is still under way. ~BrowserControl detaches the client handler for this
// very case.
TEST_F(PageApiTest, NoEventReachesTheDelegateAfterTheHostIsGone)
{
    LoopbackServer server;
    const int id = newLoadedPage(server.url(QStringLiteral("/page")));
    ASSERT_GE(id, 0);
    QPointer<QWidget> view = viewOf(id);
    host->DelPage(id);
    host.reset();
    // Counted after the reset, so events sent during the destruction itself are not judged, only
    // those that come afterwards.
    const size_t before = delegate.events.size();
    QTest::qWait(500);
    EXPECT_EQ(delegate.events.size(), before);
    EXPECT_EQ(delegate.count("closed"), 0);
}

// The callback is a plain function and cannot capture a local, so the count lives in a global. The
// test sets it to zero at its start, which keeps repeated runs in one process independent.
int g_cacheCleared = 0;
void countCacheClear()
{
    ++g_cacheCleared;
}

// Without a page nothing is cleared, and whoever waits for the end (the quit does) hears of it
// at once; with one, once clearing has ended.
TEST_F(PageApiTest, ClearCacheEndsWithOrWithoutAPage)
{
    g_cacheCleared = 0;
    host->ClearCache(0, &countCacheClear);
    // No page exists yet, so this covers the case in which there is nothing to clear and the
    // callback must still run, exactly once.
    EXPECT_TRUE(waitFor([]() { return g_cacheCleared == 1; }));

    host->NewPage(container, L"about:blank", BrowserSettings(), false);
    host->ClearCache(4096, &countCacheClear);
    EXPECT_TRUE(waitFor([]() { return g_cacheCleared == 2; }));
    // The callback may be null. Nothing is awaited here; the call only has to get by without one.
    host->ClearCache(0, nullptr);
}

}  // namespace
}  // namespace vennic
