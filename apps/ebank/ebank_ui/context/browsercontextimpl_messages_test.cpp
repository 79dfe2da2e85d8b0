// Page calls through the application context: the five context commands, forwarding to the
// owning window with its reply, and the sender check. Real pages (a loopback server on the
// one trusted origin here), a fake main window, replies caught at the page.
#include "apps/ebank/ebank_ui/context/browsercontextimpl.h"
#include "apps/ebank/ebank_ui/context/browsercontextimplprivate.h"
#include "apps/ebank/ebank_ui/views/createview.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/test_environment.h"
#include "vennic/archive/resource_file_map.h"
#include "vennic/archive/zip_test_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Reads the context's private record.
struct BrowserContextInspector {
    static vennic::RefPtr<vennic::Browser> browser(BrowserContextImpl &context, int id)
    {
        return context.d->m_host->GetBrowser(id);
    }
};

namespace {

const std::string kRequestId = "qwertyuiopasdfghjklzxcvbnmqwerty";

// The shipped settings on loopback, with the loopback address trusted.
class TrustedLoopbackSettings : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::trustLoopbackPages());
    }
};
::testing::Environment *const g_settings = ::testing::AddGlobalTestEnvironment(new TrustedLoopbackSettings);

// Collects the log lines written while it lives.
class LogLines
{
public:
    LogLines() { s_current = this, m_previous = qInstallMessageHandler(&LogLines::handle); }
    ~LogLines() { qInstallMessageHandler(m_previous), s_current = nullptr; }
    QStringList lines;

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        s_current->lines << message;
    }
    static LogLines *s_current;
    QtMessageHandler m_previous;
};
LogLines *LogLines::s_current = nullptr;

// A window that writes down the page commands it is handed and answers with a set reply.
class CommandView : public BrowserView
{
public:
    struct Command {
        std::string name;
        std::wstring argsJson;
        bool sync;
        std::wstring replyOnEntry;
    };

    CommandView() : m_container(new QWidget) { m_container->resize(400, 300); }

    vennic::WindowHandle GetContanierHandle() override { return m_container.get(); }
    void OnProcessMessageReceived(std::string name, std::wstring argsJson, bool sync, std::wstring &reply) override
    {
        commands.push_back({name, argsJson, sync, reply});
        if (auto first = std::move(servedMeanwhile)) {
            servedMeanwhile = nullptr;
            first();  // as from a nested loop this command waits in
        }
        if (deferTo) {
            late = deferTo->DeferReply();  // answers later, as a command that waits does
            return;
        }
        reply = answer;
    }
    void OpenFilePath(std::wstring path) override { opened.push_back(L"folder " + path); }
    void OpenFile(std::wstring path) override { opened.push_back(L"file " + path); }

    std::vector<Command> commands;
    std::vector<std::wstring> opened;
    std::wstring answer;
    BrowserContext *deferTo = nullptr;  // set: defer every reply through this context
    BrowserContext::ReplySender late;
    std::function<void()> servedMeanwhile;  // set: run once while the next command is served

private:
    std::unique_ptr<QWidget> m_container;
};

class MessagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        server.setDefaultResponse(testsupport::LoopbackHttpServer::ok("<html><title>page</title></html>", "text/html"));
        m_saved = ebank_ui::SetViewFactory(ViewType::Main, [this](const PopupViewInfo &, BrowserContext *) {
            window = new CommandView;
            return window;
        });
        context.reset(new BrowserContextImpl);
        ASSERT_NE(context->InitEBankView(std::wstring()), nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        context.reset();
        ebank_ui::SetViewFactory(ViewType::Main, m_saved);
    }

    // A page under parent on url whose address has been taken; its replies are caught.
    vennic::RefPtr<vennic::Browser> page(vennic::WindowHandle parent, const QString &url)
    {
        const int id = context->NewPage(parent, url.toStdWString(), false);
        EXPECT_GE(id, 0);
        vennic::RefPtr<vennic::Browser> browser = BrowserContextInspector::browser(*context, id);
        if (!browser)
            return nullptr;
        browser->SetRendererMessageSink(
            [this](vennic::RefPtr<vennic::Frame>, vennic::RefPtr<vennic::ProcessMessage> message) {
                replies.push_back(message);
            });
        EXPECT_TRUE(QTest::qWaitFor([&] { return browser->GetMainFrame()->GetURL() == url; }, 15000))
            << browser->GetMainFrame()->GetURL().toStdString();
        return browser;
    }
    vennic::RefPtr<vennic::Browser> trustedPage() { return page(window->GetContanierHandle(), server.url().toString()); }

    void call(const vennic::RefPtr<vennic::Browser> &browser, const std::string &name,
              const vennic::RefPtr<vennic::ListValue> &args = nullptr)
    {
        vennic::RefPtr<vennic::ProcessMessage> message = vennic::ProcessMessage::Create(name);
        if (args) {
            for (size_t i = 0; i < args->GetSize(); ++i) {
                switch (args->GetType(i)) {
                case vennic::VTYPE_STRING: message->GetArgumentList()->SetString(i, args->GetString(i)); break;
                case vennic::VTYPE_INT: message->GetArgumentList()->SetInt(i, args->GetInt(i)); break;
                case vennic::VTYPE_DOUBLE: message->GetArgumentList()->SetDouble(i, args->GetDouble(i)); break;
                case vennic::VTYPE_BOOL: message->GetArgumentList()->SetBool(i, args->GetBool(i)); break;
                default: message->GetArgumentList()->SetNull(i); break;
                }
            }
        }
        context->OnProcessMessageReceived(browser, browser ? browser->GetMainFrame() : nullptr, vennic::PID_RENDERER,
                                          message);
    }
    static vennic::RefPtr<vennic::ListValue> strings(const QStringList &values)
    {
        vennic::RefPtr<vennic::ListValue> list = vennic::ListValue::Create();
        for (int i = 0; i < values.size(); ++i)
            list->SetString(size_t(i), values[i]);
        return list;
    }

    testsupport::LoopbackHttpServer server{testsupport::trustedLoopbackPort()};
    std::unique_ptr<BrowserContextImpl> context;
    CommandView *window = nullptr;
    std::vector<vennic::RefPtr<vennic::ProcessMessage>> replies;

private:
    ebank_ui::ViewFactory m_saved;
};

}  // namespace

TEST_F(MessagesTest, CheckFileExistsAnswersOneBooleanUnderTheFullName)
{
    vennic::RefPtr<vennic::Browser> browser = trustedPage();
    ASSERT_TRUE(browser);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("回单 1.pdf"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    struct Case {
        vennic::RefPtr<vennic::ListValue> args;
        bool exists;
    };
    const Case cases[] = {
        {strings({file}), true},
        {strings({dir.path()}), true},  // a readable folder
        {strings({dir.filePath(QStringLiteral("missing"))}), false},
        {strings({QString()}), false},
        {vennic::ListValue::Create(), false},  // no argument reads as the empty path
    };
    for (const Case &c : cases) {
        replies.clear();
        call(browser, kRequestId + "_checkFileExists", c.args);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0]->GetName(), kRequestId + "_checkFileExists");
        ASSERT_EQ(replies[0]->GetArgumentList()->GetSize(), 1u);
        EXPECT_EQ(replies[0]->GetArgumentList()->GetType(0), vennic::VTYPE_BOOL);
        EXPECT_EQ(replies[0]->GetArgumentList()->GetBool(0), c.exists) << c.args->GetString(0).toStdString();
    }

    // Without a request id the name is the command, and the reply carries it.
    replies.clear();
    call(browser, "checkFileExists", strings({file}));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]->GetName(), "checkFileExists");
    EXPECT_TRUE(replies[0]->GetArgumentList()->GetBool(0));
    EXPECT_TRUE(window->commands.empty());  // the window never sees it
}

TEST_F(MessagesTest, DownloadCommandsAnswerNothingAndTouchOnlyDownloads)
{
    vennic::RefPtr<vennic::Browser> browser = trustedPage();
    ASSERT_TRUE(browser);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.pdf"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    vennic::RefPtr<vennic::ListValue> state = vennic::ListValue::Create();
    state->SetInt(0, 3);
    state->SetInt(1, 2);
    vennic::RefPtr<vennic::ListValue> deletion = strings({file});
    deletion->SetInt(1, 1);
    call(browser, kRequestId + "_changeDownloadState", state);
    call(browser, kRequestId + "_openFileDir", strings({file}));
    call(browser, kRequestId + "_openDownloadFile", strings({file}));
    call(browser, kRequestId + "_openFileDir", strings({QStringLiteral("/etc")}));
    call(browser, kRequestId + "_deleteDownloadFile", deletion);
    call(browser, "openDownloadFile", strings({QString()}));

    EXPECT_TRUE(replies.empty());
    EXPECT_TRUE(window->commands.empty());
    // No download is recorded, so no path is one of a download: nothing opens or goes.
    EXPECT_TRUE(window->opened.empty());
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(MessagesTest, OtherCommandsGoToTheOwningWindowAndItsReplyComesBack)
{
    vennic::RefPtr<vennic::Browser> browser = trustedPage();
    ASSERT_TRUE(browser);

    vennic::RefPtr<vennic::ListValue> args = vennic::ListValue::Create();
    args->SetString(0, QStringLiteral("中\"文"));
    args->SetInt(1, 3);
    args->SetDouble(2, 2.5);
    args->SetBool(3, true);
    args->SetString(5, QStringLiteral("z"));  // position 4 left unset
    window->answer = L"[\n    \"x\",\n    3,\n    3.5,\n    4294967296,\n    false\n]\n";
    call(browser, kRequestId + "_getVersion", args);

    ASSERT_EQ(window->commands.size(), 1u);
    EXPECT_EQ(window->commands[0].name, "getVersion");
    EXPECT_EQ(window->commands[0].argsJson, L"[\"中\\\"文\",3,2.5,true,null,\"z\"]");
    EXPECT_TRUE(window->commands[0].sync);
    EXPECT_EQ(window->commands[0].replyOnEntry, L"");

    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]->GetName(), kRequestId + "_getVersion");
    const vennic::RefPtr<vennic::ListValue> values = replies[0]->GetArgumentList();
    ASSERT_EQ(values->GetSize(), 5u);
    EXPECT_EQ(values->GetString(0), QStringLiteral("x"));
    EXPECT_EQ(values->GetType(1), vennic::VTYPE_INT);
    EXPECT_EQ(values->GetInt(1), 3);
    EXPECT_EQ(values->GetType(2), vennic::VTYPE_DOUBLE);
    EXPECT_EQ(values->GetType(3), vennic::VTYPE_DOUBLE);
    EXPECT_DOUBLE_EQ(values->GetDouble(3), 4294967296.0);
    EXPECT_EQ(values->GetType(4), vennic::VTYPE_BOOL);

    // An empty array: a reply without values. No text: no reply.
    replies.clear();
    window->answer = L"[\n]\n";
    call(browser, kRequestId + "_login");
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]->GetName(), kRequestId + "_login");
    EXPECT_EQ(replies[0]->GetArgumentList()->GetSize(), 0u);

    replies.clear();
    window->answer.clear();
    call(browser, kRequestId + "_pageInited");
    EXPECT_TRUE(replies.empty());

    // A text that is no array cannot become a reply.
    window->answer = L"{\"a\": 1}";
    call(browser, kRequestId + "_odd");
    EXPECT_TRUE(replies.empty());

    // A "_" anywhere but at index 32 leaves the whole name as the command.
    window->answer = L"[\n]\n";
    call(browser, "abcde_getVersion");
    EXPECT_EQ(window->commands.back().name, "abcde_getVersion");
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]->GetName(), "abcde_getVersion");
}

TEST_F(MessagesTest, APageWithoutAWindowGetsOnlyTheFileCheck)
{
    // Close the main window so no window is current: a loose page gets no record.
    context->CloseView(window->GetContanierHandle());
    QWidget loose;
    vennic::RefPtr<vennic::Browser> browser = page(&loose, server.url(QStringLiteral("/loose")).toString());
    ASSERT_TRUE(browser);
    ASSERT_EQ(context->GetViewByBrowser(browser), nullptr);

    call(browser, kRequestId + "_getVersion");
    call(browser, kRequestId + "_openFileDir", strings({QStringLiteral("/tmp")}));
    EXPECT_TRUE(replies.empty());

    call(browser, kRequestId + "_checkFileExists", strings({QDir::tempPath()}));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0]->GetArgumentList()->GetBool(0));
}

TEST_F(MessagesTest, PagesOffTheTrustedOriginsAreRefusedWithOneLine)
{
    const QString secret = QStringLiteral("s3cr3t-argument");
    window->answer = L"[\n    true\n]\n";
    for (const QString &url : {QStringLiteral("data:text/html,hello"), QStringLiteral("about:blank")}) {
        vennic::RefPtr<vennic::Browser> browser = page(window->GetContanierHandle(), url);
        ASSERT_TRUE(browser);
        for (const char *command : {"checkFileExists", "getVersion", "openDownloadFile", "deleteDownloadFile"}) {
            LogLines log;
            call(browser, kRequestId + "_" + command, strings({secret, QDir::tempPath()}));
            ASSERT_EQ(log.lines.size(), 1) << command;
            EXPECT_TRUE(log.lines[0].contains(QString::fromLatin1(command))) << log.lines[0].toStdString();
            EXPECT_FALSE(log.lines[0].contains(secret));
        }
    }
    EXPECT_TRUE(replies.empty());
    EXPECT_TRUE(window->commands.empty());

    // The trusted host on another port is another origin.
    testsupport::LoopbackHttpServer otherPort;
    ASSERT_TRUE(otherPort.isListening());
    ASSERT_NE(otherPort.port(), server.port());
    vennic::RefPtr<vennic::Browser> browser = page(window->GetContanierHandle(), otherPort.url().toString());
    ASSERT_TRUE(browser);
    call(browser, kRequestId + "_checkFileExists", strings({QDir::tempPath()}));
    call(browser, kRequestId + "_getVersion", strings({secret}));
    EXPECT_TRUE(replies.empty());
    EXPECT_TRUE(window->commands.empty());

    // No page at all: nothing to check and nowhere to reply.
    LogLines log;
    call(nullptr, kRequestId + "_checkFileExists", strings({QDir::tempPath()}));
    EXPECT_TRUE(replies.empty());
    EXPECT_EQ(log.lines.size(), 1);
}

TEST_F(MessagesTest, AWindowCanAnswerLaterToThePageWhileItStillShowsATrustedAddress)
{
    EXPECT_FALSE(context->DeferReply());  // no command is being served

    vennic::RefPtr<vennic::Browser> browser = trustedPage();
    ASSERT_TRUE(browser);
    window->deferTo = context.get();
    call(browser, kRequestId + "_getNetInfo", strings({QStringLiteral("u"), QStringLiteral("h")}));
    ASSERT_TRUE(window->late);
    EXPECT_TRUE(replies.empty());  // nothing sent while the command waits

    window->late(L"[\n    \"report\"\n]\n");
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]->GetName(), kRequestId + "_getNetInfo");
    ASSERT_EQ(replies[0]->GetArgumentList()->GetSize(), 1u);
    EXPECT_EQ(replies[0]->GetArgumentList()->GetString(0), QStringLiteral("report"));

    // The page went elsewhere before the answer: nothing reaches the new document.
    replies.clear();
    call(browser, kRequestId + "_getNetInfo", strings({QStringLiteral("u"), QStringLiteral("h")}));
    const BrowserContext::ReplySender late = window->late;
    browser->GetMainFrame()->LoadURL(QStringLiteral("data:text/html,elsewhere"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->GetMainFrame()->GetURL().startsWith(QStringLiteral("data:")); },
                                15000));
    late(L"[\n    \"report\"\n]\n");
    EXPECT_TRUE(replies.empty());

    // The page is gone: the answer is dropped.
    browser = trustedPage();
    ASSERT_TRUE(browser);
    window->late = nullptr;
    call(browser, kRequestId + "_getNetInfo", strings({QStringLiteral("u"), QStringLiteral("h")}));
    const BrowserContext::ReplySender orphan = window->late;
    ASSERT_TRUE(orphan);
    const int id = browser->GetIdentifier();
    const std::weak_ptr<vennic::Browser> gone = browser;
    browser.reset();
    context->DelPage(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gone.expired(); }, 15000));
    orphan(L"[\n]\n");
    EXPECT_TRUE(replies.empty());
}

// A command served while another waits in a nested loop (the quit question) leaves the
// waiting one its own page: when that one answers later, its reply still goes back.
TEST_F(MessagesTest, ACommandServedInsideAnotherLeavesItsLateReplyItsPage)
{
    vennic::RefPtr<vennic::Browser> browser = trustedPage();
    ASSERT_TRUE(browser);
    window->deferTo = context.get();
    BrowserContext::ReplySender inner;
    window->servedMeanwhile = [&] {
        call(browser, kRequestId + "_getProcessIdByName", strings({QStringLiteral("x")}));
        inner = window->late;
    };
    call(browser, kRequestId + "_closeClient");
    ASSERT_TRUE(inner);
    ASSERT_TRUE(window->late);
    window->late(L"[\n]\n");
    inner(L"[\n    0\n]\n");
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0]->GetName(), kRequestId + "_closeClient");
    EXPECT_EQ(replies[1]->GetName(), kRequestId + "_getProcessIdByName");
}

TEST_F(MessagesTest, PagesServedFromABuiltInArchiveMayCall)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString archive = dir.filePath(QStringLiteral("pages.zip"));
    ASSERT_TRUE(vennic::testing::MakeZip(dir.path(), archive, QStringLiteral("pw"),
                                         {{"dist/page.html", "<html><title>archive page</title></html>"}}));
    vennic::InsertResourceFileMap(L"pages.archive.test", archive.toStdWString(), L"pw");

    vennic::RefPtr<vennic::Browser> browser =
        page(window->GetContanierHandle(), QStringLiteral("http://pages.archive.test/dist/page.html"));
    ASSERT_TRUE(browser);
    // The page's relay reports the document it served a moment after the page has loaded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->GetMainFrame()->IsServedFromArchive(); }, 15000));
    call(browser, kRequestId + "_checkFileExists", strings({QDir::tempPath()}));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0]->GetArgumentList()->GetBool(0));

    // The same host's address that the archive does not hold is the network's: refused.
    replies.clear();
    browser = page(window->GetContanierHandle(), QStringLiteral("http://pages.archive.test/other.html"));
    ASSERT_TRUE(browser);
    call(browser, kRequestId + "_checkFileExists", strings({QDir::tempPath()}));
    EXPECT_TRUE(replies.empty());
}
