// The application context's windows: registry, roles, the current window, popups and the
// end of the loop. Fake windows; no page is loaded.
#include "apps/ebank/ebank_ui/context/contexttestfixture.h"

#include "apps/ebank/services/config/buildsettings.h"
#include "vennic/archive/resource_file_map.h"

#include <QGuiApplication>
#include <QScreen>

namespace contexttest {
namespace {

::testing::Environment *const g_settings = ::testing::AddGlobalTestEnvironment(new ShippedSettings);

// The configured address wins over the argument: mainUrl still holds its start address here, so
// the about:blank passed in must not be requested.
TEST_F(ContextTest, MainWindowIsRegisteredCurrentAndLoadsItsConfiguredAddress)
{
    const vennic::WindowHandle main = context->InitEBankView(L"about:blank");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main, handle("main"));
    EXPECT_EQ(context->getBrowserViewByHandle(main), view("main"));
    EXPECT_EQ(current(), "main");
    EXPECT_TRUE(journal.has("main LoadUrl http://ebank.example.test/start"));
    EXPECT_FALSE(journal.has("main LoadUrl about:blank"));
}

// With mainUrl emptied, the argument of InitEBankView is the fallback and becomes the first
// address loaded.
TEST_F(ContextTest, MainWindowWithoutConfiguredAddressLoadsTheGivenOne)
{
    mainUrl.clear();
    context->InitEBankView(L"http://ebank.example.test/given");
    EXPECT_TRUE(journal.has("main LoadUrl http://ebank.example.test/given"));
}

// A failed main window is reported as a null handle, and it must not leave a current window behind
// either.
TEST_F(ContextTest, NoMainWindowLeavesTheContextEmpty)
{
    buildMain = false;
    EXPECT_EQ(context->InitEBankView(L"about:blank"), nullptr);
    EXPECT_EQ(context->GetBrowserViewHandle(), nullptr);
}

// InitEBankView maps two hosts to archives, the shipped one from the build settings and the home
// one from the three fixture values set here. Each map entry is a pair of archive path and
// password, keyed by host.
TEST_F(ContextTest, ArchivesAreMappedAndOnlyThePathIsPrinted)
{
    homeHost = L"home-mapped.example.test";
    homeArchive = L"/tmp/home-mapped.zip";
    homePassword = L"homePassword1";
    ::testing::internal::CaptureStdout();
    // The path is printed during this call, so the capture has to start before it and be read
    // straight after.
    context->InitEBankView(L"about:blank");
    const std::string out = ::testing::internal::GetCapturedStdout();

    const BuildSettings &settings = BuildSettings::instance();
    // The host is the key of the lookup below, so the test stops here if the settings have none.
    ASSERT_FALSE(settings.contentNetworkHost().isEmpty());
    // The shipped archive is expected beside the executable, so the path is built at run time
    // instead of being written out.
    const QString archive = QCoreApplication::applicationDirPath() + QStringLiteral("/halvor_mac.zip");
    EXPECT_NE(out.find("zipPath:: " + archive.toStdString() + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find(settings.pageArchivePassword().toStdString()), std::string::npos);

    // The map comes from a free function, not from the context. The two home archive tests
    // therefore use different host names, so that neither depends on what the other put there.
    const vennic::ResourceFileMap &map = vennic::GetResourceFileMap();
    auto shipped = map.find(settings.contentNetworkHost().toStdWString());
    // Stops the test before the iterator is dereferenced; the same holds for the home entry below.
    ASSERT_NE(shipped, map.end());
    EXPECT_EQ(shipped->second.first, archive.toStdWString());
    EXPECT_EQ(shipped->second.second, settings.pageArchivePassword().toStdWString());
    auto home = map.find(L"home-mapped.example.test");
    ASSERT_NE(home, map.end());
    EXPECT_EQ(home->second, std::make_pair(homeArchive, homePassword));
}

// Host and archive are set but homePassword is not, and that alone keeps the home entry out of the
// map.
TEST_F(ContextTest, HomeArchiveWithoutPasswordIsNotMapped)
{
    homeHost = L"home-unmapped.example.test";
    homeArchive = L"/tmp/home-unmapped.zip";
    context->InitEBankView(L"about:blank");
    EXPECT_EQ(vennic::GetResourceFileMap().count(L"home-unmapped.example.test"), 0u);
}

TEST_F(ContextTest, TabPopupsShareOneBrowserWindowLinkedOnceWithTheMainWindow)
{
    context->InitEBankView(L"about:blank");
    ::testing::internal::CaptureStdout();
    // The first tab popup builds browser1, hides the main window and links the two both ways; the
    // second finds browser1 and returns its handle.
    const vennic::WindowHandle first = context->OnBeforPopup(nullptr, QString(), QString(),
                                                             vennic::WOD_NEW_FOREGROUND_TAB, {});
    const vennic::WindowHandle second = context->OnBeforPopup(nullptr, QString(), QString(),
                                                              vennic::WOD_NEW_FOREGROUND_TAB, {});
    const std::string out = ::testing::internal::GetCapturedStdout();

    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, handle("browser1"));
    EXPECT_EQ(second, first);
    // A second browser window would carry this name, so a null view shows that none was built.
    EXPECT_EQ(view("browser2"), nullptr);
    EXPECT_EQ(current(), "browser1");
    // Two popups but one journal line of each kind: hiding and linking belong to building the
    // browser window, not to each popup.
    EXPECT_EQ(journal.count("main hideWindow"), 1);
    EXPECT_EQ(journal.count("main link browser1"), 1);
    EXPECT_EQ(journal.count("browser1 link main"), 1);
    // Each popup prints its disposition as a number, 3 for a foreground tab. The comparison is
    // exact, so any further output on this path fails the test.
    EXPECT_EQ(out, "cef_window_open_disposition_t:3\ncef_window_open_disposition_t:3\n");
}

// The disposition picks the kind of window: tabs go to the shared browser window, while popups and
// new windows each get a dialog of their own.
TEST_F(ContextTest, NewPopupsAndNewWindowsGetDialogsEvenBesideTheBrowserWindow)
{
    context->InitEBankView(L"about:blank");
    const vennic::WindowHandle browser = context->OnBeforPopup(nullptr, QString(), QString(),
                                                               vennic::WOD_NEW_BACKGROUND_TAB, {});
    const vennic::WindowHandle popup = context->OnBeforPopup(nullptr, QString(), QString(), vennic::WOD_NEW_POPUP, {});
    EXPECT_EQ(popup, handle("dialog1"));
    EXPECT_EQ(current(), "dialog1");
    const vennic::WindowHandle window =
        context->OnBeforPopup(nullptr, QString(), QString(), vennic::WOD_NEW_WINDOW, {});
    EXPECT_EQ(window, handle("dialog2"));
    EXPECT_EQ(current(), "dialog2");
    EXPECT_NE(popup, browser);
    // Dialogs are neither linked nor hide the main window.
    EXPECT_EQ(journal.count("main hideWindow"), 1);
    EXPECT_FALSE(journal.has("dialog1 link main"));
    // With no size or place asked for, the dialog's info carries about:blank; the sized popup in
    // the next test gets an empty address instead.
    EXPECT_EQ(view("dialog1")->info.url, L"about:blank");
}

// A page's popup window gets the size and place the page asked for, kept on the screen; a
// new tab has no window of its own to size.
TEST_F(ContextTest, APopupWindowTakesTheSizeAndPlaceItsPageAskedFor)
{
    context->InitEBankView(L"about:blank");
    // The usable area differs between machines, so requests and expected results are both
    // expressed relative to it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Each number is followed by the flag saying the page gave it; all four are set.
    const auto asked = [](int x, int y, int width, int height) {
        return vennic::PopupFeatures{x, true, y, true, width, true, height, true};
    };
    const auto geometryOf = [&](const std::string &name) {
        const PopupViewInfo &info = view(name)->info;
        return QRect(info.x, info.y, info.width, info.height);
    };

    // Ends 360 to the right and 230 below the screen's corner, so where that fits it is kept
    // unchanged.
    context->OnBeforPopup(nullptr, QString(), QString(), vennic::WOD_NEW_POPUP,
                          asked(screen.x() + 40, screen.y() + 30, 320, 200));
    EXPECT_EQ(geometryOf("dialog1"), QRect(screen.x() + 40, screen.y() + 30, 320, 200));
    EXPECT_TRUE(view("dialog1")->info.url.empty());

    // On a 1920 by 1040 area at 0,0 this asks for x 1819, y -500 and width 3840. The width is cut
    // to 1920, which leaves only x 0, and y is raised to 0; the height of 200 fits and stays.
    context->OnBeforPopup(nullptr, QString(), QString(), vennic::WOD_NEW_WINDOW,
                          asked(screen.right() - 100, screen.y() - 500, screen.width() * 2, 200));
    EXPECT_EQ(geometryOf("dialog2"), QRect(screen.x(), screen.y(), screen.width(), 200));

    context->OnBeforPopup(nullptr, QString(), QString(), vennic::WOD_NEW_FOREGROUND_TAB, asked(10, 10, 320, 200));
    // A default QRect has zero position and size, so this holds when all four info fields are 0,
    // meaning the request was ignored.
    EXPECT_EQ(geometryOf("browser1"), QRect());
}

TEST_F(ContextTest, PopupViewForATabReusesTheBrowserWindowAndLoadsNothing)
{
    context->InitEBankView(L"about:blank");
    PopupViewInfo first{0, 0, 0, 0, L"http://ebank.example.test/a"};
    const vennic::WindowHandle created = context->CreateNewPopupView(first, vennic::WOD_NEW_FOREGROUND_TAB);
    EXPECT_EQ(created, handle("browser1"));
    EXPECT_TRUE(journal.has("browser1 LoadUrl http://ebank.example.test/a"));
    // The context's own popup path hides and links; this one does not.
    EXPECT_FALSE(journal.has("main hideWindow"));

    // Makes another window current first, so the last check proves that reusing the browser window
    // makes it current again.
    context->SetCurrentBrowserView(view("main"));
    PopupViewInfo second{0, 0, 0, 0, L"http://ebank.example.test/b"};
    EXPECT_EQ(context->CreateNewPopupView(second, vennic::WOD_NEW_FOREGROUND_TAB), created);
    // A reused window ignores the address in the info, so a caller cannot rely on this call to
    // load it.
    EXPECT_FALSE(journal.has("browser1 LoadUrl http://ebank.example.test/b"));
    EXPECT_EQ(current(), "browser1");
}

TEST_F(ContextTest, PopupViewForADialogIsBuiltFromTheInfo)
{
    context->InitEBankView(L"about:blank");
    // The first two values are width and height, not a position, as the checks below show.
    PopupViewInfo info{922, 464, 5, 6, L"http://cdn.example.test/halvor/dist/download.html"};
    const vennic::WindowHandle dialog = context->CreateNewPopupView(info, vennic::WOD_NEW_POPUP);
    ASSERT_EQ(dialog, handle("dialog1"));
    EXPECT_EQ(view("dialog1")->info.width, 922);
    EXPECT_EQ(view("dialog1")->info.height, 464);
    EXPECT_TRUE(journal.has("dialog1 LoadUrl http://cdn.example.test/halvor/dist/download.html"));
    EXPECT_EQ(current(), "dialog1");
}

TEST_F(ContextTest, ClosingADialogChangesNothingElse)
{
    context->InitEBankView(L"about:blank");
    const vennic::WindowHandle dialog = context->AddNewDialogView(std::wstring());
    ASSERT_EQ(current(), "dialog1");

    context->CloseView(dialog);
    EXPECT_EQ(context->getBrowserViewByHandle(dialog), nullptr);
    // The main window is still registered, yet it does not become current in the dialog's place.
    EXPECT_EQ(context->GetBrowserViewHandle(), nullptr);
    EXPECT_FALSE(journal.has("main showHideWindow"));
    EXPECT_FALSE(loopQuits());
    // The handle is unregistered as soon as CloseView returns; the window object may go later, so
    // its destruction is checked after settling.
    settle();
    EXPECT_TRUE(journal.has("dialog1 destroyed"));
    EXPECT_NE(context->getBrowserViewByHandle(handle("main")), nullptr);
}

TEST_F(ContextTest, ClosingTheBrowserWindowShowsTheMainWindowAgain)
{
    context->InitEBankView(L"about:blank");
    const vennic::WindowHandle browser = context->OnBeforPopup(nullptr, QString(), QString(),
                                                               vennic::WOD_NEW_FOREGROUND_TAB, {});
    context->CloseView(browser);
    EXPECT_TRUE(journal.has("main showHideWindow"));
    // Showing the main window again does not make it current.
    EXPECT_EQ(context->GetBrowserViewHandle(), nullptr);
    EXPECT_FALSE(loopQuits());

    // The next tab popup builds and links a new browser window.
    const vennic::WindowHandle again = context->OnBeforPopup(nullptr, QString(), QString(),
                                                             vennic::WOD_NEW_FOREGROUND_TAB, {});
    // The closed browser1 is not brought back: a second window is built, and it needs its own link
    // with the main window.
    EXPECT_EQ(again, handle("browser2"));
    EXPECT_EQ(journal.count("main link browser2"), 1);
}

TEST_F(ContextTest, BrowserWindowOutlivesTheMainWindowAndItsCloseEndsTheLoop)
{
    context->InitEBankView(L"about:blank");
    const vennic::WindowHandle browser = context->OnBeforPopup(nullptr, QString(), QString(),
                                                               vennic::WOD_NEW_FOREGROUND_TAB, {});
    context->CloseView(handle("main"));
    EXPECT_FALSE(loopQuits());
    // The popup path must also work with the main window gone, handing out the browser window that
    // is left.
    EXPECT_EQ(context->OnBeforPopup(nullptr, QString(), QString(), vennic::WOD_NEW_FOREGROUND_TAB, {}), browser);

    // With no main window left to show again, this close ends the loop instead.
    context->CloseView(browser);
    EXPECT_FALSE(journal.has("main showHideWindow"));
    EXPECT_TRUE(loopQuits());
}

TEST_F(ContextTest, ClosingTheOnlyWindowEndsTheLoopAndAnUnknownHandleDoesNothing)
{
    const vennic::WindowHandle main = context->InitEBankView(L"about:blank");
    QWidget stranger;
    // Neither an unregistered widget nor a null handle may count as closing the last window, so
    // the loop runs on and main stays current.
    context->CloseView(&stranger);
    context->CloseView(nullptr);
    EXPECT_FALSE(loopQuits());
    EXPECT_EQ(current(), "main");

    context->CloseView(main);
    EXPECT_TRUE(loopQuits());
    EXPECT_EQ(context->GetBrowserViewHandle(), nullptr);
}

TEST_F(ContextTest, ThereIsNoCurrentWindowAfterItClosesUntilOneIsChosen)
{
    context->InitEBankView(L"about:blank");
    const vennic::WindowHandle first = context->AddNewDialogView(std::wstring());
    const vennic::WindowHandle second = context->AddNewDialogView(L"http://ebank.example.test/d");
    EXPECT_TRUE(journal.has("dialog2 LoadUrl http://ebank.example.test/d"));
    EXPECT_EQ(current(), "dialog2");

    // Closing the current dialog does not fall back to the earlier one, although dialog1 is still
    // open.
    context->CloseView(second);
    EXPECT_EQ(context->GetBrowserViewHandle(), nullptr);
    // New-page requests reach no window meanwhile.
    context->OnNewPage(nullptr, L"http://ebank.example.test/n");
    EXPECT_FALSE(journal.has("dialog1 newPage http://ebank.example.test/n"));
    EXPECT_FALSE(journal.has("main newPage http://ebank.example.test/n"));

    context->SetCurrentBrowserView(context->getBrowserViewByHandle(first));
    EXPECT_EQ(current(), "dialog1");
    // The same call that reached no window before now lands in dialog1, because OnNewPage goes to
    // whichever window is current.
    context->OnNewPage(nullptr, L"http://ebank.example.test/n");
    EXPECT_TRUE(journal.has("dialog1 newPage http://ebank.example.test/n"));
}

TEST_F(ContextTest, DestroyingTheContextDestroysEveryWindowQuietly)
{
    context->InitEBankView(L"about:blank");
    context->OnBeforPopup(nullptr, QString(), QString(), vennic::WOD_NEW_FOREGROUND_TAB, {});
    context->AddNewDialogView(std::wstring());
    context->CloseView(handle("dialog1"));  // waits for its destruction
    // Must also destroy dialog1, which has left the registry already. Closing these windows one by
    // one would show the main window or end the loop; destroying the context does neither.
    context.reset();
    EXPECT_TRUE(journal.has("main destroyed"));
    EXPECT_TRUE(journal.has("browser1 destroyed"));
    EXPECT_TRUE(journal.has("dialog1 destroyed"));
    EXPECT_FALSE(journal.has("main showHideWindow"));
    EXPECT_FALSE(loopQuits());
}

TEST_F(ContextTest, RequestHooksChangeNothing)
{
    vennic::HeaderMap headers;
    std::vector<uint8_t> body{1, 2, 3};
    // Both hooks must cope with null arguments. They return false and leave the headers and the
    // body as they were passed in.
    EXPECT_FALSE(context->OnBeforeResourceLoad(nullptr, nullptr, headers, nullptr));
    EXPECT_FALSE(context->OnResourceResponse(nullptr, nullptr, nullptr, nullptr, body));
    EXPECT_TRUE(headers.empty());
    EXPECT_EQ(body, (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace contexttest
