// The built-in pages answer the scripts the client runs in them once they have loaded.
#include "testsupport/test_environment.h"
#include "testsupport/web_page.h"

#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Loads pages from the source tree's resources folder into a real web engine page, runs JavaScript
// in them and checks the DOM or the values that come back. A test begins with load, which creates
// the page that js and call work on, so neither may run before it. downloadObject writes the
// record text that call pastes into a page function's argument list. State lives in the loaded
// page, so the steps within a test build on each other and their order matters.
class BuiltinPagesTest : public testing::Test
{
protected:
    // Gives the test a fresh page, dropping the previous one and its state. The ASSERT needs a
    // void function and leaves only load itself when it fails.
    void load(const QString &relativePath)
    {
        page = std::make_unique<QWebEnginePage>();
        ASSERT_TRUE(testsupport::loadPage(page.get(), QUrl::fromLocalFile(testsupport::sourceDir() + QStringLiteral("/resources/")
                                       + relativePath)));
    }

    QVariant js(const QString &script) { return testsupport::runScript(page.get(), script); }

    // As the client builds its calls: a typeof guard around a call with an object literal.
    void call(const QString &function, const QString &objectText)
    {
        // Both %1 markers take the function name, and the multi-argument arg fills everything in
        // one pass, so a percent sign inside objectText stays as it is. If the page lacks the
        // function the script does nothing, and only the later checks on the page show it.
        js(QStringLiteral("if(typeof(window.vue.%1) === 'function') {window.vue.%1(%2);}")
               .arg(function, objectText));
    }

    // Null until load has run; the fixture owns it.
    std::unique_ptr<QWebEnginePage> page;
};

// The name lands unescaped in both SavePath and filename, so it must not hold quotes or
// backslashes. Byte counts are written as strings, while nID and bIsComplete are a bare number and
// boolean.
QString downloadObject(int id, const QString &name, bool complete, const QString &state)
{
    // The first arg fills the lowest marker, %1, with the id; the second then fills %2, %3 and %4
    // together. Id 7 with c.zip gives nID 7 and the path /home/u/Downloads/c.zip.
    return QStringLiteral("{\n   \"EndTime\" : \"1970-01-01 08:00:00\",\n   \"SavePath\" : "
                          "\"/home/u/Downloads/%2\",\n   \"StartTime\" : \"2026-12-17 10:00:00\",\n"
                          "   \"bIsComplete\" : %3,\n   \"bytesReceived\" : \"512\",\n"
                          "   \"filename\" : \"%2\",\n   \"nID\" : %1,\n   \"state\" : \"%4\",\n"
                          "   \"totalBytes\" : \"2048\"\n}\n")
        .arg(id)
        .arg(name, complete ? QStringLiteral("true") : QStringLiteral("false"), state);
}

TEST_F(BuiltinPagesTest, HomePageLoads)
{
    load(QStringLiteral("pages/halvor/dist/index.html"));
    EXPECT_EQ(page->title(), QStringLiteral("Dorvan银行网上银行客户端"));
    // A new page object is used here, so the second title cannot be left over from the first page.
    load(QStringLiteral("homepage/home/index.html"));
    EXPECT_EQ(page->title(), QStringLiteral("Dorvan银行网上银行"));
}

TEST_F(BuiltinPagesTest, ErrorPageShowsTheCodeItIsGiven)
{
    load(QStringLiteral("pages/halvor/dist/errorPage.html"));
    // Kept as script text and run again for each check, so it reads the element's current content.
    const QString code = QStringLiteral("document.getElementById('errorCode').textContent");
    EXPECT_EQ(js(code).toString(), QStringLiteral("未知"));
    js(QStringLiteral("vue.setErrorCode(-105)"));
    EXPECT_EQ(js(code).toString(), QStringLiteral("-105"));
    js(QStringLiteral("vue.setErrorCode()"));  // a load of the page without an earlier error
    EXPECT_EQ(js(code).toString(), QStringLiteral("未知"));
}

// The page offers to load the failed address again, only a web address, in its own place.
TEST_F(BuiltinPagesTest, ErrorPageTriesTheFailedAddressAgain)
{
    load(QStringLiteral("pages/halvor/dist/errorPage.html"));
    const QString retryShown = QStringLiteral("!document.getElementById('retry').hidden");
    EXPECT_FALSE(js(retryShown).toBool());
    // These run while the button is still hidden, so the check is that none of them reveals it.
    // Each entry sits between single quotes in the script and must not contain one.
    for (const char *refused : {"javascript:alert(1)", "file:///etc/passwd", "data:text/html,x", ""}) {
        js(QStringLiteral("vue.setFailedUrl('%1')").arg(QLatin1String(refused)));
        EXPECT_FALSE(js(retryShown).toBool()) << refused;
    }
    // No server has to answer here, since the test looks at the address requested and not at a
    // loaded page. The query string shows that the address is kept whole.
    const QUrl failed(QStringLiteral("http://127.0.0.1:1/home/index.html?a=1"));
    js(QStringLiteral("vue.setFailedUrl('%1')").arg(failed.toString()));
    ASSERT_TRUE(js(retryShown).toBool());
    // Taken before the click: an ordinary navigation would add an entry, so an equal length
    // afterwards means the current entry was replaced.
    const int historyBefore = js(QStringLiteral("history.length")).toInt();
    QUrl requested;
    // Connected before the click so that the change of address cannot be missed.
    QObject::connect(page.get(), &QWebEnginePage::urlChanged, [&](const QUrl &url) { requested = url; });
    js(QStringLiteral("document.getElementById('retry').click()"));
    // Waiting runs the event loop, which delivers the signal; it ends on the match or after ten
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return requested == failed; }, 10000)) << requested.toString().toStdString();
    EXPECT_EQ(js(QStringLiteral("history.length")).toInt(), historyBefore);
}

TEST_F(BuiltinPagesTest, DownloadPageShowsRecordsAndRunningDownloads)
{
    load(QStringLiteral("pages/halvor/dist/download.html"));
    const QString rows = QStringLiteral("document.querySelectorAll('#list .item').length");
    // Joining the names with a bar lets one comparison check both their text and their order.
    const QString names = QStringLiteral(
        "Array.from(document.querySelectorAll('#list .name')).map(e => e.textContent).join('|')");
    // The computed style also covers hiding done by a style sheet.
    const QString emptyShown =
        QStringLiteral("getComputedStyle(document.getElementById('empty')).display !== 'none'");
    // Checked by itself because the guarded call further down would silently skip a missing
    // initList.
    EXPECT_EQ(js(QStringLiteral("typeof initList")).toString(), QStringLiteral("function"));
    EXPECT_EQ(js(rows).toInt(), 0);
    EXPECT_TRUE(js(emptyShown).toBool());

    // Filling, twice as the client may do on address and load end: no duplicates.
    for (int pass = 0; pass < 2; ++pass) {
        call(QStringLiteral("DownloadJsonInit"), downloadObject(1, QStringLiteral("a.pdf"), true, QStringLiteral("resume")));
        call(QStringLiteral("DownloadJsonInit"),
             downloadObject(2, QStringLiteral("<b>x</b>.txt"), true, QStringLiteral("resume")));
        js(QStringLiteral("if(typeof(initList) === 'function') {initList();}"));
    }
    // Two passes hand over four records with only two different ids, so two rows must remain.
    EXPECT_EQ(js(rows).toInt(), 2);
    EXPECT_FALSE(js(emptyShown).toBool());
    // Names are shown as text, never as markup; the newest record comes first.
    EXPECT_EQ(js(names).toString(), QStringLiteral("<b>x</b>.txt|a.pdf"));
    EXPECT_EQ(js(QStringLiteral("document.querySelectorAll('#list b').length")).toInt(), 0);

    // A running download (id 7) with its controls, then its completion as record 3.
    call(QStringLiteral("DownloadUpdated"), downloadObject(7, QStringLiteral("c.zip"), false, QStringLiteral("resume")));
    EXPECT_EQ(js(rows).toInt(), 3);
    // querySelector returns the first match, so this also requires the running download to stand
    // at the top.
    EXPECT_EQ(js(QStringLiteral("document.querySelector('#list .item').textContent")).toString().contains(QStringLiteral("暂停")),
              true);
    call(QStringLiteral("UpdateDownloadedJsonArry"),
         downloadObject(3, QStringLiteral("c.zip"), true, QStringLiteral("resume")));
    // The count stays at three because the finished record takes the place of the running row,
    // although their ids differ (7 and 3).
    EXPECT_EQ(js(rows).toInt(), 3);
    EXPECT_EQ(js(names).toString(), QStringLiteral("c.zip|<b>x</b>.txt|a.pdf"));
}

TEST_F(BuiltinPagesTest, DownloadPageSendsItsRequestsThroughMagic)
{
    load(QStringLiteral("pages/halvor/dist/download.html"));
    // Stands in for the client's object: each function logs a tag and its arguments in calls.
    // confirm answers true at once, so deleting needs no user.
    js(QStringLiteral("window.calls = []; window.magic = {"
                      " changeDownloadState: (id, s) => calls.push(['state', id, s]),"
                      " openFileDir: p => calls.push(['dir', p]),"
                      " openDownloadFile: p => calls.push(['open', p]),"
                      " deleteDownloadFile: (p, n) => calls.push(['delete', p, n]) };"
                      " window.confirm = () => true;"));
    call(QStringLiteral("DownloadUpdated"), downloadObject(7, QStringLiteral("c.zip"), false, QStringLiteral("pause")));
    call(QStringLiteral("DownloadJsonInit"), downloadObject(4, QStringLiteral("d.pdf"), true, QStringLiteral("resume")));
    js(QStringLiteral("initList()"));

    // The labels are collected first, then the buttons are looked up again for each label, because
    // a click may rebuild the list and leave earlier elements detached. The last expression, the
    // log as JSON, is the script's result.
    const QString clickAll = QStringLiteral(
        "Array.from(document.querySelectorAll('#list button')).map(b => b.textContent)"
        ".forEach(t => Array.from(document.querySelectorAll('#list button'))"
        ".filter(b => b.textContent === t).forEach(b => b.click())); JSON.stringify(calls)");
    // The running row comes first and passes its id, 7, with 1 and then 2. The finished record
    // passes its SavePath, and deleting adds its id, 4.
    EXPECT_EQ(js(clickAll).toString(),
              QStringLiteral("[[\"state\",7,1],[\"state\",7,2],[\"open\",\"/home/u/Downloads/d.pdf\"],"
                             "[\"dir\",\"/home/u/Downloads/d.pdf\"],"
                             "[\"delete\",\"/home/u/Downloads/d.pdf\",4]]"));
    // The deleted record has left the list.
    EXPECT_EQ(js(QStringLiteral("document.querySelectorAll('#list .item').length")).toInt(), 1);
}

}  // namespace
