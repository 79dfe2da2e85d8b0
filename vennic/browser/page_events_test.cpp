// Engine tests of what pages ask for: popups and the view they open in, script dialogs,
// file choosers, the application's keys and the zoom keys.
#include "vennic/browser/browser_test_fixture.h"

#include "vennic/app/kov_util.h"
#include "vennic/browser/key_table.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

namespace vennic {
namespace {

using namespace testing_support;

// The visible top-level widget of that object name, null when none.
QWidget *findTopLevel(const QString &name)
{
    // A window that was closed but not yet deleted is still listed among the top-level widgets, so
    // the name alone is not enough. The visibility test keeps a menu or tools window from an
    // earlier step from being taken for a new one.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible())
            return w;
    }
    return nullptr;
}

// Fixture for pages that call back into the application. It adds a second parent widget for popups
// and a local server whose request log shows what a page really fetched.
class PageEventsTest : public PageApiTest
{
protected:
    // popupHost is a child of window, so Qt deletes it with the window and the raw pointer needs
    // no cleanup. It is kept apart from window itself so that a test can tell that a popup was
    // parented to the widget the delegate named.
    void SetUp() override
    {
        PageApiTest::SetUp();
        popupHost = new QWidget(window.get());
        popupHost->setGeometry(0, 0, 800, 600);
        popupHost->show();
    }

    // Opens a popup with script and answers the popup's page id, -1 when none was made.
    int popupFrom(int opener, const QString &script)
    {
        // The count is taken before the script runs, because the popup may already be reported by
        // the time runScript returns. Waiting for a rise over this number also works when earlier
        // popups are in the log.
        const int before = delegate.count("popupCreated");
        runScript(opener, script);
        if (!waitFor([&]() { return delegate.count("popupCreated") > before; }, 5000))
            return -1;
        // Walks the log backwards so that the newest popup is found first; with three popups
        // logged, a forward walk would answer the first one again.
        for (auto it = delegate.events.rbegin(); it != delegate.events.rend(); ++it) {
            if (it->name == "popupCreated")
                return it->browserId;
        }
        return -1;
    }

    // The widget that takes the page's mouse and key events.
    QWidget *inputOf(int id) const
    {
        // The engine's child widget is the view's focus proxy, and PageInputHandler filters keys
        // there. Keys sent to the view itself would pass its filter untouched; the view is only
        // the fallback while no proxy exists. The page must exist, since the view is used
        // unchecked.
        QWidget *view = viewOf(id);
        return view->focusProxy() ? view->focusProxy() : view;
    }

    // Right-clicks the page and answers the engine's context menu, null when none opens.
    static QMenu *openContextMenu(QWidget *input)
    {
        // The menu opens only after the engine has worked out what lies under the pointer, so the
        // click is followed by polling for up to five seconds. Callers must lay out their page so
        // that the wanted element covers (100, 100).
        QTest::mouseClick(input, Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
        QMenu *menu = nullptr;
        waitFor([&]() {
            return (menu = qobject_cast<QMenu *>(findTopLevel(QStringLiteral("vennic-context-menu")))) != nullptr;
        }, 5000);
        // The menu deletes itself when closed, so callers must not use the pointer after calling
        // close().
        return menu;
    }

    // Handed to the delegate as popupParent by the tests that let popups open; a null popupParent
    // refuses them.
    QWidget *popupHost = nullptr;
    LoopbackServer server;
};

// Each way of opening a window is run from the same opener page, and the popup is then checked
// from three sides: the disposition and address given before it exists, the parent of its view,
// and the browser's own popup flag.
TEST_F(PageEventsTest, PopupsOpenInTheViewTheApplicationNamesWithTheirDisposition)
{
    const int opener = newLoadedPage(server.url(QStringLiteral("/opener")));
    ASSERT_GE(opener, 0);
    delegate.popupParent = popupHost;
    // Taken after the opener has loaded, so the opener's own creation is already counted and any
    // later rise would come from a popup.
    const int createdBefore = delegate.count("created");

    // Size features turn window.open into a popup window; without them, and for a link with
    // target=_blank, the engine asks for a foreground tab.
    struct {
        const char *name;
        QString script;
        int disposition;
        QString path;
    } const cases[] = {
        {"window.open without features", QStringLiteral("window.open('/tab');"), WOD_NEW_FOREGROUND_TAB,
         QStringLiteral("/tab")},
        {"window.open with features", QStringLiteral("window.open('/popup', 'p', 'width=300,height=200');"),
         WOD_NEW_POPUP, QStringLiteral("/popup")},
        {"target=_blank", QStringLiteral("var a = document.createElement('a'); a.href = '/blank';"
                                         " a.target = '_blank'; document.body.appendChild(a); a.click();"),
         WOD_NEW_FOREGROUND_TAB, QStringLiteral("/blank")},
    };
    for (const auto &c : cases) {
        // Cleared for each case so that the size check below proves one request per script, not a
        // running total.
        delegate.popupDispositions.clear();
        const int popup = popupFrom(opener, c.script);
        ASSERT_GE(popup, 0) << c.name;
        ASSERT_EQ(delegate.popupDispositions.size(), 1u) << c.name;
        EXPECT_EQ(delegate.popupDispositions.front(), c.disposition) << c.name;
        // Finds this case's beforePopup event by walking back from the end. The script gives a
        // bare path such as /tab, while the event must carry the full address on the server.
        for (auto it = delegate.events.rbegin(); it != delegate.events.rend(); ++it) {
            if (it->name == "beforePopup") {
                EXPECT_EQ(it->text, server.url(c.path).toStdWString()) << c.name;
                break;
            }
        }
        QWidget *view = viewOf(popup);
        ASSERT_NE(view, nullptr) << c.name;
        // The view has to sit in popupHost, not in window, which shows that the delegate's choice
        // of parent was followed.
        EXPECT_EQ(view->parentWidget(), popupHost) << c.name;
        EXPECT_TRUE(host->GetBrowser(popup)->IsPopup()) << c.name;
    }
    // Popups are reported only as popups.
    EXPECT_EQ(delegate.count("created"), createdBefore);
    // One for each of the three cases, so no script made a second popup.
    EXPECT_EQ(delegate.count("popupCreated"), 3);
    // The popup loads its address.
    EXPECT_TRUE(waitFor([&]() { return !server.requestsFor("/popup").empty(); }));
}

// The size and place window.open asks for reach the application with the popup, before its
// page exists; a new tab asks for none.
TEST_F(PageEventsTest, PopupsCarryTheSizeAndPlaceTheirPageAskedFor)
{
    const int opener = newLoadedPage(server.url(QStringLiteral("/opener")));
    ASSERT_GE(opener, 0);
    delegate.popupParent = popupHost;
    // The expected rectangle is written as left, top, width, height, an order unlike that of the
    // feature string: width=320,height=200,left=40,top=30 becomes QRect(40, 30, 320, 200).
    struct {
        const char *name;
        QString script;
        QRect expected;  // empty: nothing asked
    } const cases[] = {
        {"size and place", QStringLiteral("window.open('/sized', 'a', 'width=320,height=200,left=40,top=30');"),
         QRect(40, 30, 320, 200)},
        {"no features", QStringLiteral("window.open('/plain');"), QRect()},
    };
    for (const auto &c : cases) {
        delegate.popupFeatures.clear();
        ASSERT_GE(popupFrom(opener, c.script), 0) << c.name;
        ASSERT_EQ(delegate.popupFeatures.size(), 1u) << c.name;
        // A reference into the delegate's vector, valid only until the clear() at the start of the
        // next case.
        const PopupFeatures &features = delegate.popupFeatures.front();
        // Without features only the width and height flags must be unset; the position flags are
        // left unchecked for this case.
        if (c.expected.isEmpty()) {
            EXPECT_FALSE(features.widthSet || features.heightSet) << c.name;
            continue;
        }
        // The flags are checked before the numbers, because a value means something only when its
        // flag says that the page asked for it.
        EXPECT_TRUE(features.xSet && features.ySet && features.widthSet && features.heightSet) << c.name;
        EXPECT_EQ(QRect(features.x, features.y, features.width, features.height), c.expected) << c.name;
    }
    // Only a size: the engine still names a place.
    delegate.popupFeatures.clear();
    // The position is not compared here, since its value is the engine's choice; the test pins
    // only the 300 by 180 that the page named.
    ASSERT_GE(popupFrom(opener, QStringLiteral("window.open('/sizeonly', 'b', 'width=300,height=180');")), 0);
    ASSERT_EQ(delegate.popupFeatures.size(), 1u);
    EXPECT_EQ(delegate.popupFeatures.front().width, 300);
    EXPECT_EQ(delegate.popupFeatures.front().height, 180);
}

// A delegate that names no parent refuses the popup. The request must still have reached it once,
// but no browser may be made and no address fetched.
TEST_F(PageEventsTest, NoViewNoPopup)
{
    const int opener = newLoadedPage(server.url(QStringLiteral("/opener")));
    ASSERT_GE(opener, 0);
    delegate.popupParent = nullptr;
    // Qt's engine has made the window object before it asks; refused, it ends up closed.
    runScript(opener, QStringLiteral("window.w = window.open('/nowhere'); 1"));
    // Either outcome counts as refused: window.open may give null or a window that is closed. The
    // closing happens after the call, so the page is asked again until one of them holds.
    EXPECT_TRUE(waitFor([&]() {
        return runScript(opener, QStringLiteral("window.w === null || window.w.closed")).toBool();
    }, 5000));
    // The checks below are about things that must not happen, so a late popup or request gets some
    // time to show up first.
    QTest::qWait(300);
    EXPECT_EQ(delegate.count("beforePopup"), 1);
    EXPECT_EQ(delegate.count("popupCreated"), 0);
    EXPECT_TRUE(server.requestsFor("/nowhere").empty());
}

// Runs all three kinds of dialog, with dialogSuccess standing for the user's OK or Cancel. The
// page's return values show the way back, and the delegate's list shows the way there.
TEST_F(PageEventsTest, ScriptDialogsReachTheDelegateAndItsAnswersReachThePage)
{
    const int id = newLoadedPage(server.url(QStringLiteral("/dialogs")));
    ASSERT_GE(id, 0);

    delegate.dialogSuccess = true;
    // An alert has no result to compare, so its effect is seen only in the delegate's list further
    // down; the trailing 1 gives the script a plain value.
    runScript(id, QStringLiteral("alert('hello'); 1"));
    EXPECT_EQ(runScript(id, QStringLiteral("confirm('sure?')")).toBool(), true);
    delegate.promptAnswer = QStringLiteral("typed");
    EXPECT_EQ(runScript(id, QStringLiteral("prompt('name?', 'def')")).toString(), QStringLiteral("typed"));
    // From here on the dialogs are cancelled: confirm must give false, and prompt must give null
    // even though promptAnswer still holds "typed".
    delegate.dialogSuccess = false;
    EXPECT_EQ(runScript(id, QStringLiteral("confirm('again?')")).toBool(), false);
    EXPECT_TRUE(runScript(id, QStringLiteral("prompt('cancel?') === null")).toBool());

    // Two answered and two cancelled dialogs plus the alert make five, in the order the scripts
    // ran. Indexing below is valid only because this assertion stops the test on another size.
    ASSERT_EQ(delegate.dialogs.size(), 5u);
    EXPECT_EQ(delegate.dialogs[0], std::make_pair(int(JSDIALOGTYPE_ALERT), QStringLiteral("hello")));
    EXPECT_EQ(delegate.dialogs[1], std::make_pair(int(JSDIALOGTYPE_CONFIRM), QStringLiteral("sure?")));
    EXPECT_EQ(delegate.dialogs[2], std::make_pair(int(JSDIALOGTYPE_PROMPT), QStringLiteral("name?")));
}

// Covers two uses of the keyboard: keys reported to the application through the delegate, and keys
// that change the zoom of the page directly.
TEST_F(PageEventsTest, ApplicationKeysAndZoomKeys)
{
    const int id = newLoadedPage(server.url(QStringLiteral("/keys")));
    ASSERT_GE(id, 0);
    host->ShowPage(id, 0, 0, 800, 600);
    QWidget *input = inputOf(id);
    RefPtr<Browser> browser = host->GetBrowser(id);

    // Each click sends a press and a release. Ctrl+F and Escape must be reported once each, so the
    // release may not report again; Ctrl+Shift+F and Shift+F5 check that an extra modifier keeps a
    // key from being reported.
    QTest::keyClick(input, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(input, Qt::Key_Escape);
    QTest::keyClick(input, Qt::Key_F5, Qt::ShiftModifier);
    std::vector<int> keys;
    for (const auto &e : delegate.events) {
        if (e.name == "key")
            keys.push_back(e.number);
    }
    EXPECT_EQ(keys, (std::vector<int>{kVkF, kVkEscape}));

    // One press more than needed to reach the top. With steps of 0.5, as the drop from 8.0 to 7.5
    // below shows, sixteen presses from 0.0 reach 8.0 and the seventeenth must leave it there.
    for (int i = 0; i < 17; ++i)
        QTest::keyClick(input, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(browser->GetHost()->GetZoomLevel(), 8.0);
    QTest::keyClick(input, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(browser->GetHost()->GetZoomLevel(), 7.5);
    // Resets in one go from 7.5 to 0.0 instead of taking one more step.
    QTest::keyClick(input, Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(browser->GetHost()->GetZoomLevel(), 0.0);
}

// The page records its own keydown events, so the test sees what got past the filter and not
// merely what the filter decided.
TEST_F(PageEventsTest, ForbiddenKeysNeverReachThePage)
{
    const int id = newLoadedPage(server.url(QStringLiteral("/keys")));
    ASSERT_GE(id, 0);
    host->ShowPage(id, 0, 0, 800, 600);
    // Modifier keys (Shift 16, Control 17, Alt 18) arrive as keys of their own: left out.
    runScript(id, QStringLiteral("window.seen = []; document.addEventListener('keydown',"
                                 " function(e) { if (e.keyCode > 18) window.seen.push(e.keyCode); });"));
    QWidget *input = inputOf(id);

    // The same Ctrl+S is sent twice, first forbidden and then allowed, so the switch is the only
    // difference between the two.
    KovUtil::SetCanSave(false);
    QTest::keyClick(input, Qt::Key_S, Qt::ControlModifier);
    KovUtil::SetCanSave(true);
    QTest::keyClick(input, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    // Key events reach the page after some delay. Keys arrive in order, so Ctrl+Shift+F, sent
    // last, closes the list: 83 is the one allowed S and 70 the F, while a leaked first S would
    // give an extra 83.
    ASSERT_TRUE(waitFor([&]() { return runScript(id, QStringLiteral("window.seen.length")).toInt() >= 2; }));
    EXPECT_EQ(runScript(id, QStringLiteral("window.seen.join(',')")).toString().toStdString(), "83,70");
}

// F12 is handled only after the page has left it unhandled, so the test runs the same key three
// times: switched off, with a text field focused, and with neither obstacle.
TEST_F(PageEventsTest, F12OpensTheDeveloperToolsOnlyWhenAllowedAndOutsideTextFields)
{
    const int id = newLoadedPage(server.url(QStringLiteral("/devtools")));
    ASSERT_GE(id, 0);
    host->ShowPage(id, 0, 0, 800, 600);
    runScript(id, QStringLiteral("document.body.innerHTML = '<input id=field>';"));
    QWidget *view = viewOf(id);
    // The handler ignores unhandled keys unless the focus is in its view, so the window is made
    // active and the test waits for the input widget to have the focus before the first key.
    QApplication::setActiveWindow(window.get());
    host->GetBrowser(id)->GetHost()->SendFocusEvent(true);
    QWidget *input = view->focusProxy() ? view->focusProxy() : view;
    ASSERT_TRUE(waitFor([&]() { return input->hasFocus(); }));

    KovUtil::SetCanShowDevtools(false);
    QTest::keyClick(input, Qt::Key_F12);
    // Nothing signals that a key was ignored, so a fixed wait comes before the check that no tools
    // window appeared.
    QTest::qWait(300);
    EXPECT_EQ(findTopLevel(QStringLiteral("vennic-devtools")), nullptr);

    KovUtil::SetCanShowDevtools(true);
    runScript(id, QStringLiteral("document.getElementById('field').focus(); 1"));
    // The change of focus inside the page has to travel back to the widget, whose input method
    // state tells the handler whether a text field is focused.
    QTest::qWait(200);
    QTest::keyClick(input, Qt::Key_F12);
    QTest::qWait(300);
    EXPECT_EQ(findTopLevel(QStringLiteral("vennic-devtools")), nullptr);

    runScript(id, QStringLiteral("document.activeElement.blur(); 1"));
    QTest::qWait(200);
    QTest::keyClick(input, Qt::Key_F12);
    QWidget *devtools = nullptr;
    EXPECT_TRUE(waitFor([&]() { return (devtools = findTopLevel(QStringLiteral("vennic-devtools"))) != nullptr; },
                        5000));
    if (devtools) {
        // The tools window must open at 800 by 600 in the top left corner; the position is
        // compared with its frame included.
        EXPECT_EQ(devtools->size(), QSize(800, 600));
        EXPECT_EQ(devtools->frameGeometry().topLeft(), QPoint(0, 0));
        devtools->close();
    }
    // The switches are static and outlive the test, so this one is turned off again for the tests
    // that follow.
    KovUtil::SetCanShowDevtools(false);
}

TEST_F(PageEventsTest, ContextMenuOnALinkOpensANewPage)
{
    const int id = newLoadedPage(server.url(QStringLiteral("/menu")));
    ASSERT_GE(id, 0);
    host->ShowPage(id, 0, 0, 800, 600);
    // The link is a block of 800 by 600 with no margin around it, the size of the shown page, so
    // the click at (100, 100) lands on it.
    runScript(id, QStringLiteral("document.body.style.margin = '0';"
                                 "document.body.innerHTML = '<a id=l href=\"/target\" style=\"display:block;"
                                 "width:800px;height:600px\">link</a>';"));
    QWidget *input = inputOf(id);

    // With the menu switched off the click is sent directly, because openContextMenu would spend
    // its full five seconds waiting for a menu that must not come.
    KovUtil::SetContextMenuState(false);
    QTest::mouseClick(input, Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
    QTest::qWait(500);
    EXPECT_EQ(findTopLevel(QStringLiteral("vennic-context-menu")), nullptr);

    KovUtil::SetContextMenuState(true);
    // Copying is forbidden to take the copy commands out of the menu, which leaves opening the
    // link as the single entry.
    KovUtil::SetCanCopy(false);
    QMenu *menu = openContextMenu(input);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("在新标签页中打开(&T)"));
    // Triggering runs the command at once with the link stored when the menu was built; close()
    // then deletes the menu.
    menu->actions().front()->trigger();
    menu->close();
    EXPECT_TRUE(waitFor([&]() { return delegate.count("newPage") == 1; }));
    // The page wrote only the path /target; the application must get the full address, which it
    // can open without knowing the page.
    for (const auto &e : delegate.events) {
        if (e.name == "newPage") {
            EXPECT_EQ(e.text, server.url(QStringLiteral("/target")).toStdWString());
        }
    }
    KovUtil::SetCanCopy(true);
    KovUtil::SetContextMenuState(false);
}

// Chooses a real file for each kind of input and checks both directions: the mode the delegate is
// asked with, and the file name the page ends up holding.
TEST_F(PageEventsTest, FileChoosersReachTheDelegateWithTheEngineModes)
{
    // The directory and its file are removed when dir goes out of scope, so it has to live until
    // the page has taken the file in the last case.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("chosen.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();

    const int id = newLoadedPage(server.url(QStringLiteral("/files")));
    ASSERT_GE(id, 0);
    host->ShowPage(id, 0, 0, 800, 600);
    QWidget *input = inputOf(id);
    const struct {
        const char *attributes;
        int mode;
    } cases[] = {{"", FILE_DIALOG_OPEN}, {" multiple", FILE_DIALOG_OPEN_MULTIPLE}};
    for (const auto &c : cases) {
        runScript(id, QStringLiteral("document.body.style.margin = '0'; document.body.innerHTML ="
                                     " '<input id=f type=file%1 style=\"width:400px;height:100px\">'; 1")
                          .arg(QLatin1String(c.attributes)));
        // Set before the click, because the delegate answers with this list as soon as the chooser
        // is asked for.
        delegate.filesToChoose = {file};
        const int before = delegate.count("fileDialog");
        // A file chooser opens only on a user's click.
        QTest::mouseClick(input, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        ASSERT_TRUE(waitFor([&]() { return delegate.count("fileDialog") > before; }, 5000)) << c.attributes;
        // Reads the newest event, so the delegate must have recorded nothing after fileDialog at
        // this point.
        EXPECT_EQ(delegate.events.back().number, c.mode);
        // The answer reaches the page after the delegate has given it. Until then the script
        // yields false, which does not match the file name, and the wait goes on.
        EXPECT_TRUE(waitFor([&]() {
            return runScript(id, QStringLiteral("var i = document.getElementById('f');"
                                                " i.files.length === 1 && i.files[0].name"))
                       .toString() == QStringLiteral("chosen.txt");
        }, 5000)) << c.attributes;
    }
}

// A paste is done by the handler, and the key still goes on to the page without its text. The
// field's value, the printed output and the page's own key list together show that each part
// happened the right number of times.
TEST_F(PageEventsTest, PasteShortcutsPasteOnceAndOnlyWhenCopyIsAllowed)
{
    const int id = newLoadedPage(server.url(QStringLiteral("/paste")));
    ASSERT_GE(id, 0);
    host->ShowPage(id, 0, 0, 800, 600);
    QWidget *input = inputOf(id);
    QApplication::setActiveWindow(window.get());
    host->GetBrowser(id)->GetHost()->SendFocusEvent(true);
    runScript(id, QStringLiteral("document.body.innerHTML = '<input id=t>'; window.seen = [];"
                                 " document.addEventListener('keydown', function(e) {"
                                 " if (e.keyCode > 18 && e.keyCode != 91) window.seen.push(e.keyCode); }); 1"));
    QApplication::clipboard()->setText(QStringLiteral("abc"));
    const auto value = [&]() { return runScript(id, QStringLiteral("document.getElementById('t').value")).toString(); };
    // Empties and focuses the field before each case; otherwise the text of the case before would
    // be counted as pasted again.
    const auto reset = [&]() {
        runScript(id, QStringLiteral("var t = document.getElementById('t'); t.value = ''; t.focus(); 1"));
    };

    // An allowed case must give exactly "abc": a second paste by the engine would make it
    // "abcabc", and a typed letter would add a v.
    struct {
        const char *name;
        Qt::KeyboardModifiers modifiers;
        bool canCopy;
        const char *expected;
    } const cases[] = {
        {"ctrl+v", Qt::ControlModifier, true, "abc"},
        {"command+v", Qt::MetaModifier, true, "abc"},
        {"ctrl+v refused", Qt::ControlModifier, false, ""},
    };
    for (const auto &c : cases) {
        reset();
        KovUtil::SetCanCopy(c.canCopy);
        ::testing::internal::CaptureStdout();
        QTest::keyClick(input, Qt::Key_V, c.modifiers);
        QTest::qWait(300);
        // Ends the capture begun before the key was sent. Google Test allows one capture at a
        // time, so this must run before the next case starts its own.
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(value().toStdString(), c.expected) << c.name;
        // The refusal line must be printed exactly when copying is forbidden, so both its presence
        // and its absence are checked.
        EXPECT_EQ(printed.find("ClientHandler::OnPreKeyEvent") != std::string::npos, !c.canCopy) << c.name;
    }
    KovUtil::SetCanCopy(true);
    // The allowed shortcuts reached the page as keys, the refused one did not.
    EXPECT_EQ(runScript(id, QStringLiteral("window.seen.join(',')")).toString().toStdString(), "86,86");
}

// The picture is stretched over the whole page, and with copying forbidden but saving allowed its
// menu must hold the save entry alone. The test goes as far as the delegate's question before the
// download.
TEST_F(PageEventsTest, ContextMenuOnAnImageOffersSaveOnlyAndDownloadsIt)
{
    server.setResponse(QStringLiteral("/i.png"),
                       LoopbackServer::ok(QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAEE"
                                                                 "lEQVR4nGP4z8AARwzEcQCukw/x0F8jngAAAABJRU5ErkJggg=="),
                                          "image/png"));
    const int id = newLoadedPage(server.url(QStringLiteral("/image-page")));
    ASSERT_GE(id, 0);
    host->ShowPage(id, 0, 0, 800, 600);
    runScript(id, QStringLiteral("document.body.style.margin = '0'; document.body.innerHTML ="
                                 " '<img src=\"/i.png\" style=\"width:800px;height:600px\">'; 1"));
    // The menu depends on the engine seeing an image under the pointer, so the click waits until
    // the picture is decoded; a natural width of 4 tells it apart from a failed load, which has
    // width 0.
    ASSERT_TRUE(waitFor([&]() {
        return runScript(id, QStringLiteral("document.images[0].complete && document.images[0].naturalWidth"))
                   .toInt() == 4;
    }));
    QWidget *input = inputOf(id);

    KovUtil::SetContextMenuState(true);
    KovUtil::SetCanCopy(false);
    KovUtil::SetCanSave(true);
    QMenu *menu = openContextMenu(input);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("图片另存为..."));
    menu->actions().front()->trigger();
    menu->close();
    EXPECT_TRUE(waitFor([&]() { return delegate.count("beforeDownload") == 1; }));
    KovUtil::SetCanCopy(true);
    KovUtil::SetContextMenuState(false);
}

}  // namespace
}  // namespace vennic
