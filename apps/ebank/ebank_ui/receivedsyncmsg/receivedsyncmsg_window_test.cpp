// Window, application and file commands through the dispatcher, with a fake window and a
// recording opener.
#include "apps/ebank/ebank_ui/mainwindow/urlopener.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/dispatcherfixture_test.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/newpagegeometry.h"
#include "testsupport/test_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace dispatchertest;

namespace {

class WindowCommandsTest : public DispatcherTest
{
protected:
    void SetUp() override
    {
        DispatcherTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        m_previousOpener = ebank_ui::SetUrlOpener([this](const QUrl &url) {
            opened << url;
            return openerSucceeds;
        });
    }
    void TearDown() override { ebank_ui::SetUrlOpener(m_previousOpener); }

    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir;
    QList<QUrl> opened;
    bool openerSucceeds = true;

private:
    ebank_ui::UrlOpener m_previousOpener;
};

const std::wstring kTrue = L"[\n    true\n]\n";
const std::wstring kFalse = L"[\n    false\n]\n";

}  // namespace

TEST_F(WindowCommandsTest, CommandTable)
{
    testsupport::writeFile(path("file.txt"), "x");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    const QString x = QStringLiteral("x");
    const QString appDir = QCoreApplication::applicationDirPath();
    runTable({
        {"checkFileExists", {path("file.txt")}, kTrue, nullptr, {}},
        {"checkFileExists", {path("absent.txt")}, kFalse, nullptr, {}},
        {"checkFileExists", {QString()}, kFalse, nullptr, {}},
        {"checkFileExists", {dir.path()}, kTrue, nullptr, {}},  // a folder opens for reading too
        {"checkFileExists", {path("pipe")}, kTrue, nullptr, {}},   // without a writer, and at once
        {"checkFileExists", {}, kEmptyReply, nullptr, {}},
        {"pathExist", {path("file.txt")}, kTrue, nullptr, {}},
        {"pathExist", {dir.path()}, kTrue, nullptr, {}},
        {"pathExist", {path("absent")}, kFalse, nullptr, {}},
        {"pathExist", {}, kEmptyReply, nullptr, kMissingArguments + QStringLiteral("pathExist need 1 arguments ()")},
        {"showWindow", {}, kEmptyReply, nullptr, kMissingArguments + QStringLiteral("showWindow need 1 arguments ()")},
        {"runApp", {}, kEmptyReply, nullptr, kMissingArguments + QStringLiteral("runApp need 2 arguments ()")},
        {"openExternal", {}, kEmptyReply, nullptr, kMissingArguments + QStringLiteral("openExternal need 1 arguments ()")},
        {"addNewPage", {}, kEmptyReply, nullptr, kMissingArguments + QStringLiteral("addNewPage need 1 arguments ()")},
        {"getCertPath", {}, textReply(appDir), nullptr, {}},
        {"getCurrentPath", {x}, textReply(appDir), nullptr, {}},
        {"restartClient", {}, kEmptyReply, "receivedSyncMsgClose", {}},
        {"closeClient", {}, kEmptyReply, "receivedSyncMsgClose", {}},
        {"closeClient", {x}, kEmptyReply, nullptr, {}},
        {"hidePopWindow", {}, kEmptyReply, "receivedSyncMsgHide", {}},
        {"hidePopWindow", {false}, kEmptyReply, nullptr, {}},
        {"OnekeyReshipment", {}, kEmptyReply, "showOneClickReassemblyWnd", {}},
        {"OnekeyReshipment", {x, 1}, kEmptyReply, "showOneClickReassemblyWnd", {}},
        {"deleteInvalidResourceHandle", {}, kEmptyReply, nullptr, {}},
    });
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(context.popups.empty());
}

// While closeClient or restartClient waits in the window's quit question (a nested loop), a
// command of the same window that answers later is served; each call still answers once: the
// waiting one with its empty array, the later one through its late reply.
TEST_F(WindowCommandsTest, ACommandServedWhileAnotherWaitsLeavesTheWaitingOnesReply)
{
    std::wstring served;
    QObject::connect(&dispatcher, &receivedSyncMsg::receivedSyncMsgClose, &window, [&] {
        dispatcher.OnProcessMessageReceived("getProcessIdByName", {QStringLiteral("hvNoSuchProcess")}, true, served);
    });
    for (const char *waiting : {"closeClient", "restartClient"}) {
        served.clear();
        const size_t late = context.lateReplies.size();
        EXPECT_EQ(run(waiting), kEmptyReply) << waiting;
        EXPECT_TRUE(served.empty()) << waiting;  // nothing now: it answers later
        ASSERT_TRUE(QTest::qWaitFor([&] { return context.lateReplies.size() > late; }, 20000)) << waiting;
        EXPECT_EQ(context.lateReplies.back(), L"[\n    0\n]\n") << waiting;
    }
}

TEST_F(WindowCommandsTest, ShowWindowShowsOrHidesTheOwner)
{
    const struct {
        QVariant visible;
        bool shown;
    } cases[] = {{true, true}, {false, false}, {QStringLiteral("1"), true}, {QStringLiteral("false"), false},
                 {1.0, true}, {0.0, false}, {QString(), false}};
    for (const auto &c : cases) {
        EXPECT_EQ(run("showWindow", {c.visible}), kEmptyReply);
        EXPECT_EQ(window.isVisible(), c.shown) << c.visible.toString().toStdString();
    }
}

TEST_F(WindowCommandsTest, RunAppOpensThePathAsOneArgumentWithoutItsParameter)
{
    const QString spaced = QStringLiteral("/opt/my apps/银行 助手; rm -rf ~");
    struct Case {
        QList<QVariant> args;
        bool openerSucceeds;
        std::wstring reply;
        QString opened;  // the local path the opener received; empty: not called
        QString line;    // a line that must be logged; empty: none looked for
    };
    const Case cases[] = {
        {{spaced}, true, kTrue, spaced, {}},
        {{QStringLiteral("/usr/share/doc")}, false, kFalse, QStringLiteral("/usr/share/doc"), {}},
        // The parameter is logged, not passed on: the opener takes none.
        {{QStringLiteral("/opt/a"), QStringLiteral("--flag")}, true, kTrue, QStringLiteral("/opt/a"),
         QStringLiteral("param string ::::::::::: --flag (not passed on)")},
        // What would read as an option of the opener's tool is refused.
        {{QStringLiteral("-e/bin/sh")}, true, kFalse, {}, QStringLiteral("runApp: refused a path that starts with \"-\"")},
        {{QStringLiteral("--help"), QStringLiteral("p")}, true, kFalse, {}, {}},
    };
    for (const Case &c : cases) {
        opened.clear();
        openerSucceeds = c.openerSucceeds;
        testsupport::LogCapture log;
        EXPECT_EQ(run("runApp", c.args), c.reply) << c.args[0].toString().toStdString();
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(opened.isEmpty());
        } else {
            ASSERT_EQ(opened.size(), 1);
            EXPECT_TRUE(opened[0].isLocalFile());
            EXPECT_EQ(opened[0].toLocalFile(), c.opened);
        }
        if (!c.line.isEmpty()) {
            EXPECT_TRUE(log.lines().contains(c.line)) << log.text().toStdString();
        }
    }
}

TEST_F(WindowCommandsTest, OpenExternalOpensAddressesAndLocalPaths)
{
    struct Case {
        QString target;
        QUrl opened;  // empty: refused, the opener is not called
    };
    const Case cases[] = {
        {QStringLiteral("https://ebank.example.test/help?a=1&b=二"),
         QUrl(QStringLiteral("https://ebank.example.test/help?a=1&b=二"))},
        {QStringLiteral("mailto:help@example.test"), QUrl::fromLocalFile(QStringLiteral("mailto:help@example.test"))},
        {QStringLiteral("/home/u/下载/a b.pdf"), QUrl::fromLocalFile(QStringLiteral("/home/u/下载/a b.pdf"))},
        {QStringLiteral("-x"), QUrl()},
    };
    for (const Case &c : cases) {
        opened.clear();
        EXPECT_EQ(run("openExternal", {c.target}), kEmptyReply);
        EXPECT_EQ(opened, c.opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{c.opened}) << c.target.toStdString();
    }
    openerSucceeds = false;  // a failed open is not reported
    EXPECT_EQ(run("openExternal", {QStringLiteral("https://ebank.example.test/")}), kEmptyReply);
}

TEST_F(WindowCommandsTest, AddNewPageOpensADialogWindowCentredOnThePrimaryScreen)
{
    EXPECT_EQ(run("addNewPage", {QStringLiteral("https://ebank.example.test/popup?id=1")}), kEmptyReply);
    ASSERT_EQ(context.popups.size(), 1u);
    EXPECT_EQ(context.dispositions[0], vennic::WOD_NEW_POPUP);
    const PopupViewInfo &info = context.popups[0];
    EXPECT_EQ(info.url, L"https://ebank.example.test/popup?id=1");
    EXPECT_EQ(QRect(info.x, info.y, info.width, info.height),
              ebank_ui::NewPageGeometry(QGuiApplication::primaryScreen()->geometry()));
}

// The same rule as the main window's loadUrl: a popup of a local file could read the
// settings file and send it out.
TEST_F(WindowCommandsTest, AddNewPageOpensOnlyWebAndArchiveAddresses)
{
    const struct {
        const char *address;
        bool opened;
    } cases[] = {
        {"http://ebank.example.test/a", true},
        {"https://ebank.example.test/b", true},
        {"hvzips://cdn.example.test/halvor/dist/index.html", true},
        {"file:///home/user/.cache/halvor/DorvanClient/data/profile.ini", false},
        {"FILE:///etc/passwd", false},
        {"/etc/passwd", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"javascript:alert(1)", false},
        {"view-source:https://ebank.example.test/", false},
        {"ftp://ebank.example.test/x", false},
        {"", false},
    };
    std::vector<std::wstring> expected;
    for (const auto &c : cases) {
        testsupport::LogCapture log;
        EXPECT_EQ(run("addNewPage", {QString::fromUtf8(c.address)}), kEmptyReply) << c.address;
        if (c.opened)
            expected.push_back(QString::fromUtf8(c.address).toStdWString());
        EXPECT_EQ(log.text().contains(QStringLiteral("addNewPage: refused an address")), !c.opened)
            << c.address << ": " << log.text().toStdString();
    }
    std::vector<std::wstring> urls;
    for (const PopupViewInfo &info : context.popups)
        urls.push_back(info.url);
    EXPECT_EQ(urls, expected);
}

TEST(NewPageGeometry, WidthAndHeightFollowTheScreensWidth)
{
    const struct {
        QRect screen;
        QRect window;
    } cases[] = {
        {QRect(0, 0, 1920, 1080), QRect(576, 60, 768, 960)},
        {QRect(0, 0, 1440, 900), QRect(432, 90, 576, 720)},
        // A primary screen right of another one: placed on it.
        {QRect(1920, 0, 1440, 900), QRect(1920 + 432, 90, 576, 720)},
        // Wider than 2:1: no taller than the screen, so the title bar stays on it.
        {QRect(0, 0, 2560, 1080), QRect(768, 0, 1024, 1080)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ebank_ui::NewPageGeometry(c.screen), c.window);
}

TEST_F(WindowCommandsTest, UpdateInfoIsTheApplicationFoldersFileUpToAZeroByte)
{
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/updateInfo.json");
    ASSERT_FALSE(QFile::exists(file));
    EXPECT_EQ(run("getUpdateInfoConfig"), textReply(QString()));

    testsupport::writeFile(file, QByteArray("{ 版本: 3 }") + '\0' + QByteArray("rest"));
    EXPECT_EQ(run("getUpdateInfoConfig"), textReply(QStringLiteral("{ 版本: 3 }")));
    QFile::remove(file);
}
