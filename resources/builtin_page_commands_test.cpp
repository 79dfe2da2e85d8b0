// The shipped settings, repair, environment and certificate pages, taken from the packed
// archive and run in a real engine page: their controls send the right page commands, every
// call shows that it is running, and replies and failures fill the page. hvClient is a
// recording stand-in whose promises the test resolves.
#include "testsupport/test_environment.h"
#include "testsupport/web_page.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Records each call as [name, args...] in window.calls and keeps its promise until
// reply(name, value) resolves the oldest open call of that name.
const char kRecordingClient[] = R"js(
window.calls = [];
window.openCalls = {};
window.reply = function (name, value) {
  var list = openCalls[name] || [];
  if (!list.length) return false;
  list.shift()(value);
  return true;
};
window.hvClient = new Proxy({}, {
  get: function (target, name) {
    if (name in target) return target[name];  // what the page set itself
    if (typeof name !== 'string' || name === 'then') return undefined;
    return function () {
      calls.push([name].concat(Array.prototype.slice.call(arguments)));
      return new Promise(function (resolve) { (openCalls[name] = openCalls[name] || []).push(resolve); });
    };
  }
});
)js";

// Runs each test on the unpacked pages. The archive is unpacked once for the suite, while each
// load() builds a new engine page with the recording client in it. A test then drives the page
// with js(), compares takeCalls() with the expected calls, answers them with reply() and waits for
// the page's text to change.
class BuiltinPageCommandsTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pages = new QTemporaryDir;
        // The archive's password comes from the settings file in the source tree, so the test
        // follows a change made there.
        const QString password =
            QSettings(testsupport::sourceDir() + QStringLiteral("/resources/halvor.ini"), QSettings::IniFormat)
                .value(QStringLiteral("pageArchivePassword"))
                .toString();
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-P"), password,
                                              testsupport::appDir() + QStringLiteral("/halvor_mac.zip"),
                                              QStringLiteral("-d"), s_pages->path()});
        // Must come before exitCode(), which has a meaning only once the process has ended. It
        // also fails when unzip cannot be started.
        ASSERT_TRUE(unzip.waitForFinished(30000));
        ASSERT_EQ(unzip.exitCode(), 0);
    }
    // Deleting the QTemporaryDir also removes the unpacked pages from disk.
    static void TearDownTestSuite() { delete s_pages; }

    void load(const QString &name)
    {
        // Replaces the page of an earlier load, and with it its recorded and open calls, so a test
        // can load twice and start from empty lists.
        page = std::make_unique<QWebEnginePage>();
        QWebEngineScript client;
        client.setSourceCode(QString::fromUtf8(kRecordingClient));
        // At document creation the client is in place before the page's own scripts run; the calls
        // they make while loading are recorded too.
        client.setInjectionPoint(QWebEngineScript::DocumentCreation);
        // Scripts of the main world share window with the page. In an isolated world the page
        // would not see hvClient.
        client.setWorldId(QWebEngineScript::MainWorld);
        page->scripts().insert(client);
        ASSERT_TRUE(testsupport::loadPage(page.get(), QUrl::fromLocalFile(s_pages->path() + QStringLiteral("/halvor/dist/") + name)));
    }

    QVariant js(const QString &script) { return testsupport::runScript(page.get(), script); }

    QString text(const QString &id)
    {
        return js(QStringLiteral("document.getElementById('%1').textContent").arg(id)).toString();
    }

    // The calls recorded since the last look, as JSON.
    QString takeCalls() { return js(QStringLiteral("JSON.stringify(calls.splice(0))")).toString(); }

    // Resolves the oldest open call of `name` with the JavaScript value `valueScript`.
    void reply(const QString &name, const QString &valueScript)
    {
        // The value is pasted in as JavaScript source, so a string needs its own quotes, as in
        // "'en'". The reply is false when no call of that name is open, which shows up here as a
        // failure.
        EXPECT_TRUE(js(QStringLiteral("reply('%1', %2)").arg(name, valueScript)).toBool()) << name.toStdString();
        js(QStringLiteral("0"));  // let the page's promise handlers run
    }

    bool waitForText(const QString &id, const QString &expected)
    {
        // Promise handlers change the page later, so the text is polled for up to five seconds
        // while the event loop keeps running.
        return QTest::qWaitFor([&] { return text(id) == expected; }, 5000);
    }

    // Shared by the tests of the suite; read-only for them after SetUpTestSuite has filled it.
    static QTemporaryDir *s_pages;
    std::unique_ptr<QWebEnginePage> page;
};

QTemporaryDir *BuiltinPageCommandsTest::s_pages = nullptr;



// Loads the settings page twice: once with usable replies, which must appear in the controls, and
// once with unusable ones, which must leave the defaults.
TEST_F(BuiltinPageCommandsTest, SettingsPageReadsEverySettingOnLoad)
{
    load(QStringLiteral("settings.html"));
    // The list is compared as text, so the order of the eight queries counts as well as their
    // names.
    EXPECT_EQ(takeCalls(), QStringLiteral("[[\"getQuitMode\"],[\"getLanguage\"],[\"getCheckUpdate\"],[\"getStartup\"],"
                                          "[\"getDownloadPath\"],[\"queryProxy\"],[\"getVersionName\"],[\"getVersion\"]]"));
    EXPECT_EQ(text(QStringLiteral("quitStatus")), QStringLiteral("处理中…"));
    // 1 selects quitMini; the second load answers 0 and expects quitExit.
    reply(QStringLiteral("getQuitMode"), QStringLiteral("1"));
    reply(QStringLiteral("getLanguage"), QStringLiteral("'en'"));
    reply(QStringLiteral("getCheckUpdate"), QStringLiteral("true"));
    reply(QStringLiteral("getStartup"), QStringLiteral("false"));
    reply(QStringLiteral("getDownloadPath"), QStringLiteral("'/home/u/<b>下载</b>'"));
    // The proxy reply is a string holding JSON, not an object, so the page has to parse it.
    reply(QStringLiteral("queryProxy"), QStringLiteral("'{\"enabled\":true,\"proxyString\":\"10.0.0.1:8080\"}'"));
    reply(QStringLiteral("getVersionName"), QStringLiteral("'1.0.0.0'"));
    reply(QStringLiteral("getVersion"), QStringLiteral("2"));

    // The text needs both getVersionName and getVersion, which are answered last. Waiting for it
    // gives the handlers of the earlier replies time to run.
    EXPECT_TRUE(waitForText(QStringLiteral("version"), QStringLiteral("1.0.0.0（2）")));
    // Besides the values, this checks that the busy text is gone and that the checkUpdate control
    // is enabled again.
    const QString state = js(QStringLiteral(
        "var $ = id => document.getElementById(id); JSON.stringify([$('quitMini').checked, $('language').value,"
        " $('checkUpdate').checked, $('startup').checked, $('proxyEnabled').checked, $('proxyString').value,"
        " $('quitStatus').textContent, $('checkUpdate').disabled])")).toString();
    EXPECT_EQ(state, QStringLiteral("[true,\"en\",true,false,true,\"10.0.0.1:8080\",\"\",false]"));
    // A path is shown as text, never as markup.
    EXPECT_EQ(text(QStringLiteral("downloadPath")), QStringLiteral("/home/u/<b>下载</b>"));

    // Replies of another shape (a stored value missing) show the defaults.
    load(QStringLiteral("settings.html"));
    // The other queries of this load stay unanswered; the three controls checked below do not
    // depend on them.
    reply(QStringLiteral("getQuitMode"), QStringLiteral("0"));
    reply(QStringLiteral("getLanguage"), QStringLiteral("''"));
    reply(QStringLiteral("queryProxy"), QStringLiteral("'not json'"));
    // No particular text is expected to appear here, so a short fixed wait lets the handlers run.
    QTest::qWait(50);
    // Elements with an id can be reached as global variables in a browser, which is why quitExit
    // and the others need no lookup.
    EXPECT_EQ(js(QStringLiteral("JSON.stringify([quitExit.checked, language.value, proxyEnabled.checked])")).toString(),
              QStringLiteral("[true,\"gb\",false]"));
}

// Drives each control in turn and follows it through the call it sends, the busy text and the
// final status.
TEST_F(BuiltinPageCommandsTest, SettingsPageWritesEachChange)
{
    load(QStringLiteral("settings.html"));
    // Answers the queries made on load, so that none of them is still open when the controls are
    // driven.
    for (const char *name : {"getQuitMode", "getLanguage", "getCheckUpdate", "getStartup", "getDownloadPath",
                             "queryProxy", "getVersionName", "getVersion"})
        reply(QLatin1String(name), QStringLiteral("undefined"));
    // Drops the calls made on load; the first case then sees its own calls alone.
    takeCalls();

    // Setting a property from a script fires no change event, so the event is sent by hand.
    // change("quitExit", "checked = true") sets e.checked and then dispatches it.
    const auto change = [](const char *id, const char *value) {
        return QStringLiteral("(e => { e.%2; e.dispatchEvent(new Event('change')); })(document.getElementById('%1'))")
            .arg(QLatin1String(id), QLatin1String(value));
    };
    const auto click = [](const char *id) { return QStringLiteral("document.getElementById('%1').click()").arg(QLatin1String(id)); };
    // drive is the script that works the control, calls the exact JSON it must record. A null
    // replyName marks a case in which nothing may be sent, so there is nothing to answer.
    struct Case
    {
        QString drive;
        const char *calls;
        const char *replyName;
        const char *replyValue;
        const char *statusId;
        const char *status;
    };
    // The cases share one page and run in this order, so each starts from the state the last one
    // left. Where a call has two outcomes there is a row for each: an empty path means nothing was
    // chosen, and false from setProxy means it was not saved. The first proxy row also checks that
    // blanks around the address are cut off.
    const std::vector<Case> cases = {
        {change("quitExit", "checked = true"), "[[\"setQuitMode\",false]]", "setQuitMode", "undefined", "quitStatus", "已保存"},
        {change("quitMini", "checked = true"), "[[\"setQuitMode\",true]]", "setQuitMode", "undefined", "quitStatus", "已保存"},
        {change("language", "value = 'big5'"), "[[\"setLanguage\",\"big5\"]]", "setLanguage", "undefined", "languageStatus", "已保存"},
        {change("checkUpdate", "checked = false"), "[[\"setCheckUpdate\",false]]", "setCheckUpdate", "undefined", "updateStatus", "已保存"},
        {click("checkNow"), "[[\"checkUpdate\"]]", "checkUpdate", "undefined", "updateStatus", "已开始检查更新"},
        {change("startup", "checked = true"), "[[\"setStartup\",true]]", "setStartup", "undefined", "startupStatus", "已保存"},
        {click("choosePath"), "[[\"selectDownloadPath\"]]", "selectDownloadPath", "'/data/dl'", "downloadPath", "/data/dl"},
        {click("choosePath"), "[[\"selectDownloadPath\"]]", "selectDownloadPath", "''", "pathStatus", "未更改"},
        {"proxyEnabled.checked = true; proxyString.value = ' 10.1.2.3:3128 '; saveProxy.click()",
         "[[\"setProxy\",true,\"10.1.2.3:3128\"]]", "setProxy", "true", "proxyStatus", "已保存"},
        {"proxyEnabled.checked = true; proxyString.value = 'h:1'; saveProxy.click()", "[[\"setProxy\",true,\"h:1\"]]",
         "setProxy", "false", "proxyStatus", "代理设置未能保存，请检查地址后重试"},
        {"proxyEnabled.checked = false; proxyString.value = ''; saveProxy.click()", "[[\"setProxy\",false,\"\"]]",
         "setProxy", "true", "proxyStatus", "已保存"},
        // Nothing is sent for a proxy the client could not use.
        {"proxyEnabled.checked = true; proxyString.value = 'no port'; saveProxy.click()", "[]", nullptr, nullptr,
         "proxyStatus", "请按“主机:端口”填写代理，例如 127.0.0.1:8080"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.drive.toStdString());
        js(c.drive);
        EXPECT_EQ(takeCalls(), QLatin1String(c.calls));
        if (!c.replyName) {
            // Without a call there is no promise to wait for, so the message must already be
            // there.
            EXPECT_EQ(text(QLatin1String(c.statusId)), QString::fromUtf8(c.status));
            continue;
        }
        // A chosen path appears in downloadPath, but the busy text of that call is in pathStatus.
        // For the other ids the replacement changes nothing.
        const QString statusId = QString(QLatin1String(c.statusId)).replace(QStringLiteral("downloadPath"), QStringLiteral("pathStatus"));
        EXPECT_EQ(text(statusId), QStringLiteral("处理中…"));
        reply(QLatin1String(c.replyName), QLatin1String(c.replyValue));
        EXPECT_TRUE(waitForText(QLatin1String(c.statusId), QString::fromUtf8(c.status))) << text(QLatin1String(c.statusId)).toStdString();
    }
}

// Leaves a call open on purpose: the page must stop waiting, say so and enable the button again.
TEST_F(BuiltinPageCommandsTest, ACallWithoutAnAnswerIsGivenUpAndItsControlFreed)
{
    load(QStringLiteral("settings.html"));
    // Shortens the page's own time limit to 100 ms before the click, so the test does not have to
    // sit through the normal one.
    js(QStringLiteral("PAGE_CALL_TIMEOUT_MS = 100; checkNow.click()"));
    EXPECT_TRUE(js(QStringLiteral("checkNow.disabled")).toBool());
    EXPECT_TRUE(waitForText(QStringLiteral("updateStatus"), QStringLiteral("客户端没有响应，请稍后重试")));
    EXPECT_FALSE(js(QStringLiteral("checkNow.disabled")).toBool());
}

// Each page that opens in a frameless window draws its own title strip: the page's title, an
// area that drags the window and a close control.
TEST_F(BuiltinPageCommandsTest, WindowPagesBringATitleStripThatDragsAndCloses)
{
    struct Case
    {
        const char *page;
        const char *title;
    };
    const std::vector<Case> cases = {
        {"settings.html", "设置"},        {"download.html", "下载管理"}, {"ebank.html", "环境检测"},
        {"fixAll.html", "一键修复"},      {"certificate.html", "证书管理"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        load(QLatin1String(c.page));
        // Drops what the page asked on load, so the checks below see just the calls of the title
        // strip.
        takeCalls();
        // The strip's text is the title followed by the "×" of its close control.
        EXPECT_EQ(text(QStringLiteral("titlebar")), QString::fromUtf8(c.title) + QStringLiteral("×"));
        // The strip stays at the top while the page's own content scrolls below it.
        EXPECT_EQ(js(QStringLiteral("titlebar.getBoundingClientRect().top")).toInt(), 1);
        EXPECT_TRUE(js(QStringLiteral("document.querySelector('.window-content').contains(document.querySelector('.page'))"))
                        .toBool());

        // Plays a whole drag on the title: press, two moves, release. The events bubble, so a
        // handler on the strip around the title receives them as well.
        js(QStringLiteral("['pointerdown', 'pointermove', 'pointermove', 'pointerup'].forEach(t =>"
                          "  document.querySelector('.titlebar-title').dispatchEvent("
                          "    new PointerEvent(t, {button: 0, pointerId: 1, bubbles: true})))"));
        // The number tells the phase of the drag: 0 for the press, 2 for each move and 1 for the
        // release.
        EXPECT_EQ(takeCalls(), QStringLiteral("[[\"dragWindow\",0],[\"dragWindow\",2],[\"dragWindow\",2],[\"dragWindow\",1]]"));
        // A move without a press moves nothing.
        js(QStringLiteral("titlebar.dispatchEvent(new PointerEvent('pointermove', {bubbles: true}))"));
        EXPECT_EQ(takeCalls(), QStringLiteral("[]"));

        js(QStringLiteral("titlebarClose.click()"));
        // The click must record the close call and nothing else, so no drag call may come with it.
        EXPECT_EQ(takeCalls(), QStringLiteral("[[\"closeClient\"]]"));
        // Pressing the close control starts no drag.
        js(QStringLiteral("titlebarClose.dispatchEvent(new PointerEvent('pointerdown', {button: 0, bubbles: true}))"));
        EXPECT_EQ(takeCalls(), QStringLiteral("[]"));

    }
}

// The repair page opens in a 480 x 232 window: all of it shows without scrolling, also with
// the longest texts it can show.
TEST_F(BuiltinPageCommandsTest, RepairPageFitsItsWindow)
{
    load(QStringLiteral("fixAll.html"));
    // A page needs a view to get a real size; the limits checked below come from the layout at 480
    // x 232.
    QWebEngineView view;
    view.setPage(page.get());
    view.resize(480, 232);
    view.show();
    // Writes the long texts straight into the status fields, so no call has to fail first to bring
    // them up.
    js(QStringLiteral("repairStatus.textContent = '客户端没有响应，请稍后重试';"
                      "installStatus.textContent = '未收到安装结束的通知';"
                      "cacheStatus.textContent = resetStatus.textContent = '客户端没有响应，请稍后重试';"));
    // Content fits when its scroll size is no larger than its client size. The window size is part
    // of the condition, because a layout measured before the resize took effect would prove
    // nothing.
    const QString fits = QStringLiteral("(() => { const c = document.querySelector('.window-content');"
                                        "  return innerWidth == 480 && innerHeight == 232 &&"
                                        "         c.scrollHeight <= c.clientHeight && c.scrollWidth <= c.clientWidth &&"
                                        "         document.documentElement.scrollWidth <= innerWidth; })()");
    // The resize reaches the page with a delay, hence the wait. On failure the measured sizes are
    // printed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return js(fits).toBool(); }, 5000))
        << js(QStringLiteral("JSON.stringify([innerWidth, innerHeight, document.querySelector('.window-content').scrollHeight,"
                             " document.querySelector('.window-content').clientHeight])"))
               .toString()
               .toStdString();
    // The fixture owns the page, so it is taken out of the view before the local view is
    // destroyed.
    view.setPage(nullptr);
}

// Checks that each repair button asks first, sends its call only after a yes and reports the
// outcome, then follows the installation, which goes on after its call is answered.
TEST_F(BuiltinPageCommandsTest, RepairPageAsksBeforeEachStepAndSaysWhatHappened)
{
    load(QStringLiteral("fixAll.html"));
    EXPECT_EQ(takeCalls(), QStringLiteral("[]"));  // nothing runs on its own
    // Replaces the browser's dialog with a function that notes the question and returns the
    // prepared answer, so the test needs no one to click.
    js(QStringLiteral("window.questions = []; window.answer = false;"
                      " window.confirm = q => { questions.push(q); return answer; };"));

    struct Case
    {
        const char *button;
        const char *calls;
        const char *statusId;
        const char *status;
    };
    // These statuses say that a step was requested or started, since the replies carry no result.
    const std::vector<Case> cases = {
        {"repairPlugin", "[[\"repairPlugin\",\"ftgm\"]]", "repairStatus", "已请求打开安装程序"},
        {"installAll", "[[\"startInstallAllPlugins\"]]", "installStatus", "正在安装控件…"},
        {"clearCache", "[[\"clearClientCache\"]]", "cacheStatus", "已请求清除缓存"},
        {"resetClient", "[[\"resetClient\"]]", "resetStatus", "已请求重置客户端"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        const QString button = QLatin1String(c.button);
        // Declined: nothing is sent.
        js(QStringLiteral("answer = false; %1.click()").arg(button));
        // The list is emptied at the end of each round, so exactly one question belongs to this
        // click.
        EXPECT_EQ(js(QStringLiteral("questions.length")).toInt(), 1);
        EXPECT_EQ(takeCalls(), QStringLiteral("[]"));
        js(QStringLiteral("questions = []; answer = true; %1.click()").arg(button));
        EXPECT_EQ(takeCalls(), QLatin1String(c.calls));
        EXPECT_EQ(text(QLatin1String(c.statusId)), QStringLiteral("处理中…"));
        // The button stays disabled while its call is open, which prevents a second request.
        EXPECT_TRUE(js(QStringLiteral("%1.disabled").arg(button)).toBool());
        // Takes the call's name out of the expected JSON: skipping the three characters [[" and
        // cutting at the next quote turns [["repairPlugin","ftgm"]] into repairPlugin.
        reply(QString::fromUtf8(c.calls + 3).section(QLatin1Char('"'), 0, 0), QStringLiteral("undefined"));
        EXPECT_TRUE(waitForText(QLatin1String(c.statusId), QString::fromUtf8(c.status)))
            << text(QLatin1String(c.statusId)).toStdString();
        js(QStringLiteral("questions = []"));
    }

    // The installation runs until the client reports its end.
    EXPECT_TRUE(js(QStringLiteral("installAll.disabled")).toBool());
    // The page put this function on hvClient itself. The recording client returns such members as
    // they are, so this runs the page's handler instead of recording a call.
    js(QStringLiteral("hvClient.installAllPluginsFinished();"));
    EXPECT_EQ(text(QStringLiteral("installStatus")), QStringLiteral("安装程序已结束"));
    EXPECT_FALSE(js(QStringLiteral("installAll.disabled")).toBool());

    // A window that never reports the end frees the button after a while.
    js(QStringLiteral("INSTALL_FINISH_TIMEOUT_MS = 100; answer = true; plugin.value = 'signmessenger'; installAll.click()"));
    EXPECT_EQ(takeCalls(), QStringLiteral("[[\"startInstallAllPlugins\"]]"));
    // Answers the start call but sends no end notice, so the shortened time limit has to free the
    // button.
    reply(QStringLiteral("startInstallAllPlugins"), QStringLiteral("undefined"));
    EXPECT_TRUE(waitForText(QStringLiteral("installStatus"), QStringLiteral("未收到安装结束的通知")));
    EXPECT_FALSE(js(QStringLiteral("installAll.disabled")).toBool());
    js(QStringLiteral("repairPlugin.click()"));
    // The plugin picked in the list is the one sent; the first round sent "ftgm" with the list
    // untouched.
    EXPECT_EQ(takeCalls(), QStringLiteral("[[\"repairPlugin\",\"signmessenger\"]]"));
}

// Takes the environment page through three runs: good replies, bad replies and no bank address.
TEST_F(BuiltinPageCommandsTest, EnvironmentPageShowsEachCheckWithItsMeaning)
{
    load(QStringLiteral("ebank.html"));
    // At first just the address is asked for; the checks follow once it is known.
    EXPECT_EQ(takeCalls(), QStringLiteral("[[\"getLoginDomain\"]]"));
    // Skips the first cell of a check's row and joins the rest with "|", so "检测中…|" is a running
    // check whose explanation is still empty.
    const auto row = [this](const char *id) {
        return js(QStringLiteral("Array.from(document.getElementById('check-%1').children).slice(1)"
                                 ".map(e => e.textContent).join('|')").arg(QLatin1String(id))).toString();
    };
    EXPECT_EQ(row("firewall"), QStringLiteral("检测中…|"));
    reply(QStringLiteral("getLoginDomain"), QStringLiteral("'https://ebank.dorvan.test:8443'"));
    // The page takes the host out of the address: the scheme and port 8443 are gone from the
    // arguments.
    EXPECT_EQ(takeCalls(),
              QStringLiteral("[[\"checkHostAddressSync\"],[\"checkHost\",\"ebank.dorvan.test\"],"
                             "[\"resolveHostName\",\"ebank.dorvan.test\"],[\"checkFirewall\"],[\"checkAntivirusSoftware\"],"
                             "[\"checkCertChain\",\"\",1],[\"detectSystem\"],[\"getClientInfo\"]]"));

    // call names the client function to answer, row the part of the element id after "check-".
    // Each reply is JavaScript source and comes with the row text it must lead to.
    struct Case
    {
        const char *call;
        const char *row;
        const char *good;  // reply, and the row it gives
        const char *goodRow;
        const char *bad;
        const char *badRow;
    };
    // A bad reply can end in two ways. "异常" means the check ran and found a problem, "检测失败" that
    // the reply could not be used. The same value may mean either: an empty text is a problem for
    // resolveHostName but unusable for detectSystem. The firewall check answers with a boolean,
    // the antivirus check with a string.
    const std::vector<Case> cases = {
        {"checkHostAddressSync", "address",
         "'{\\n    \"local_ip\": \"10.0.0.5\",\\n    \"mac\": \"aa:bb\",\\n    \"msg\": \"获取IP地址成功\",\\n"
         "    \"remote_ip\": \"1.2.3.4\",\\n    \"success\": 1\\n}\\n'",
         "正常|本机IP：10.0.0.5，MAC地址：aa:bb，公网IP：1.2.3.4",
         "'{\"msg\": \"获取mac地址失败\", \"success\": 0}'", "异常|获取mac地址失败"},
        {"checkHost", "hosts", "'{\"ip\": \"127.0.0.1\", \"sec_level\": 0, \"success\": 1, \"url\": \"x\"}'",
         "正常|hosts文件中有银行网址的记录", "'{\"sec_level\": 1, \"success\": 0}'", "异常|hosts文件中没有银行网址的记录"},
        {"resolveHostName", "resolve", "'127.0.0.1'", "正常|银行网址解析到 127.0.0.1", "''",
         "异常|无法解析银行网址，请检查网络连接和DNS设置"},
        {"checkFirewall", "firewall", "true", "正常|防火墙已开启", "false", "异常|防火墙未开启，建议开启"},
        {"checkAntivirusSoftware", "antivirus", "'true'", "正常|杀毒软件正在运行", "'error'",
         "异常|未检测到正在运行的杀毒软件"},
        {"checkCertChain", "certchain",
         "'{\\n    \"chain_root_state\": \"success\",\\n    \"sec_level\": 0,\\n    \"success\": 1\\n}\\n'",
         "正常|银行根证书已安装", "undefined", "检测失败|客户端没有返回可用的结果"},
        {"detectSystem", "system", "'操作系统版本：MAC OS;用户：anna'", "正常|操作系统版本：MAC OS;用户：anna", "''",
         "检测失败|客户端没有返回可用的结果"},
        // Labels for people; the empty placeholder member and unknown ones are left out.
        {"getClientInfo", "client",
         "'{\"clientVersion\":\"1.0.0.0\",\"ip\":\"10.0.0.5\",\"mac\":\"aa:bb\",\"system\":\"macOS 14.1\","
         "\"systemUser\":\"anna\",\"version\":\"9\",\"xyz\":\"\"}'",
         "正常|客户端版本：1.0.0.0，操作系统：macOS 14.1，系统用户：anna，IP地址：10.0.0.5，MAC地址：aa:bb", "'{\"xyz\":\"\"}'",
         "检测失败|客户端没有返回可用的结果"},
    };
    // All replies go out before any row is looked at, so a result written into the wrong row would
    // show up.
    for (const Case &c : cases)
        reply(QLatin1String(c.call), QString::fromUtf8(c.good));
    for (const Case &c : cases)
        EXPECT_TRUE(QTest::qWaitFor([&] { return row(c.row) == QString::fromUtf8(c.goodRow); }, 5000)) << row(c.row).toStdString();
    EXPECT_TRUE(waitForText(QStringLiteral("checksStatus"), QStringLiteral("检测完成")));

    // Starts a second run on the same page, which asks for the address again. The calls of the
    // first run are all answered, so the replies below reach those of this run.
    js(QStringLiteral("runChecks.click()"));
    reply(QStringLiteral("getLoginDomain"), QStringLiteral("'https://ebank.dorvan.test'"));
    // The calls of a run were compared above and are dropped here.
    takeCalls();
    for (const Case &c : cases)
        reply(QLatin1String(c.call), QString::fromUtf8(c.bad));
    for (const Case &c : cases)
        EXPECT_TRUE(QTest::qWaitFor([&] { return row(c.row) == QString::fromUtf8(c.badRow); }, 5000)) << row(c.row).toStdString();

    // Without the bank's address nothing is checked.
    js(QStringLiteral("runChecks.click()"));
    reply(QStringLiteral("getLoginDomain"), QStringLiteral("''"));
    EXPECT_TRUE(waitForText(QStringLiteral("checksStatus"), QStringLiteral("未能取得银行网址")));
    // The address query must be the only call; a check started without a host would be listed too.
    EXPECT_EQ(takeCalls(), QStringLiteral("[[\"getLoginDomain\"]]"));
    // The rows must not keep the results of the earlier run.
    EXPECT_EQ(row("firewall"), QStringLiteral("未检测|"));
}

TEST_F(BuiltinPageCommandsTest, EnvironmentPageBuildsTheNetworkReportAndCopiesIt)
{
    load(QStringLiteral("ebank.html"));
    // The address query is still open at this point, so the page has to refuse the report and say
    // why.
    js(QStringLiteral("makeReport.click()"));
    EXPECT_EQ(text(QStringLiteral("reportStatus")), QStringLiteral("请先完成环境检测"));
    // Only the address is answered. The checks it starts stay open, and the report must be
    // available all the same.
    reply(QStringLiteral("getLoginDomain"), QStringLiteral("'https://ebank.dorvan.test'"));
    takeCalls();

    js(QStringLiteral("makeReport.click()"));
    // Loaded from a file, the page has no host of its own: both hosts are the bank's.
    EXPECT_EQ(takeCalls(), QStringLiteral("[[\"getNetInfo\",\"ebank.dorvan.test\",\"ebank.dorvan.test\"]]"));
    EXPECT_EQ(text(QStringLiteral("reportStatus")), QStringLiteral("正在生成诊断报告，约需一分钟…"));
    // Both buttons are locked while the report is being made, so an unfinished one cannot be
    // copied.
    EXPECT_TRUE(js(QStringLiteral("makeReport.disabled && copyReport.disabled")).toBool());
    reply(QStringLiteral("getNetInfo"), QStringLiteral("'ping ebank.dorvan.test\\n64 bytes'"));
    EXPECT_TRUE(waitForText(QStringLiteral("reportStatus"), QStringLiteral("报告已生成")));
    // The \n of the reply must arrive in the text field as a real line break.
    EXPECT_EQ(js(QStringLiteral("report.value")).toString(), QStringLiteral("ping ebank.dorvan.test\n64 bytes"));
    js(QStringLiteral("copyReport.click()"));
    // Whether a page may write to the clipboard depends on the environment, so either message is
    // accepted.
    EXPECT_TRUE(text(QStringLiteral("reportStatus")).startsWith(QStringLiteral("报告已复制"))
                || text(QStringLiteral("reportStatus")).startsWith(QStringLiteral("复制失败")));
    // The whole report must be selected: 22 characters in the first line, the line break and 8 in
    // the second make 31.
    EXPECT_EQ(js(QStringLiteral("report.selectionEnd - report.selectionStart")).toInt(), 31);

    // The failure reply [] leaves the last report and says so.
    js(QStringLiteral("makeReport.click()"));
    reply(QStringLiteral("getNetInfo"), QStringLiteral("undefined"));
    EXPECT_TRUE(waitForText(QStringLiteral("reportStatus"), QStringLiteral("未能生成诊断报告，请稍后重试")));
    // A failed report must free the button for another try.
    EXPECT_FALSE(js(QStringLiteral("makeReport.disabled")).toBool());
}

TEST_F(BuiltinPageCommandsTest, CertificatePageSaysWhatTheRootCertificateCheckMeans)
{
    load(QStringLiteral("certificate.html"));
    // The page starts its first check by itself, without a click.
    EXPECT_EQ(takeCalls(), QStringLiteral("[[\"getCertPath\"],[\"checkCertChain\",\"\",1]]"));
    EXPECT_EQ(text(QStringLiteral("chainStatus")), QStringLiteral("处理中…"));
    reply(QStringLiteral("getCertPath"), QStringLiteral("'/opt/dorvan'"));
    EXPECT_TRUE(waitForText(QStringLiteral("certPath"), QStringLiteral("/opt/dorvan")));

    // reply is the JavaScript source of the answer. meaningStart holds just the beginning of the
    // explanation, so the rest of its wording can change without touching the test.
    struct Case
    {
        const char *reply;
        const char *state;
        const char *meaningStart;
        const char *status;
    };
    // A missing root certificate is a valid result, with a state and an explanation but no status
    // text. An unusable reply is the reverse: the state is a dash and the status reports the
    // failure.
    const std::vector<Case> cases = {
        {"'{\\n    \"chain_root_state\": \"success\",\\n    \"sec_level\": 0,\\n    \"success\": 1\\n}\\n'", "已安装",
         "本机已信任银行的根证书", ""},
        {"'{\\n    \"chain_root_state\": \"fail\",\\n    \"sec_level\": 1,\\n    \"success\": 0\\n}\\n'", "未安装",
         "本机没有找到银行的根证书", ""},
        {"undefined", "—", "", "检查失败，客户端没有返回可用的结果"},  // the reply [] of another algorithm
    };
    // The first case answers the check that the page started on load; the later ones have to click
    // for a new one.
    bool first = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        if (!first) {
            js(QStringLiteral("checkChain.click()"));
            EXPECT_EQ(takeCalls(), QStringLiteral("[[\"checkCertChain\",\"\",1]]"));
        }
        first = false;
        EXPECT_TRUE(js(QStringLiteral("checkChain.disabled")).toBool());
        reply(QStringLiteral("checkCertChain"), QString::fromUtf8(c.reply));
        // The expected status is empty in two cases, so the freed button is taken as the sign that
        // the reply has been handled.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !js(QStringLiteral("checkChain.disabled")).toBool(); }, 5000));
        EXPECT_EQ(text(QStringLiteral("chainState")), QString::fromUtf8(c.state));
        EXPECT_TRUE(text(QStringLiteral("chainMeaning")).startsWith(QString::fromUtf8(c.meaningStart)));
        EXPECT_EQ(text(QStringLiteral("chainStatus")), QString::fromUtf8(c.status));
    }

    // Loads the page again for the failure of the path query, which has a status field of its own.
    load(QStringLiteral("certificate.html"));
    reply(QStringLiteral("getCertPath"), QStringLiteral("undefined"));
    EXPECT_TRUE(waitForText(QStringLiteral("pathStatus"), QStringLiteral("未能取得证书目录")));
}

}  // namespace
