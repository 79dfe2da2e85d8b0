// Downloads through the application context: real downloads from a loopback server, a fake
// download page that writes every call it receives into its title, the record file, and the
// download page's commands.
#include "apps/ebank/ebank_ui/context/browsercontextimpl.h"
#include "apps/ebank/ebank_ui/context/browsercontextimplprivate.h"
#include "apps/ebank/ebank_ui/context/builtinpages.h"
#include "apps/ebank/ebank_ui/context/downloadrecordfile.h"
#include "apps/ebank/ebank_ui/views/createview.h"
#include "apps/ebank/services/config/datapaths.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/test_environment.h"
#include "testsupport/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

struct BrowserContextInspector {
    static vennic::RefPtr<vennic::Browser> browser(BrowserContextImpl &context, int id)
    {
        return context.d->m_host->GetBrowser(id);
    }
    static const std::vector<DownloadRecord> &records(BrowserContextImpl &context)
    {
        return context.d->m_downloadRecords;
    }
    static size_t pendingStateChanges(BrowserContextImpl &context) { return context.d->m_pendingStateChanges.size(); }
};

namespace {

const std::string kRequestId = "qwertyuiopasdfghjklzxcvbnmqwerty";

// The shipped settings on loopback, with the loopback address trusted, so the download page may call.
class TrustedLoopbackSettings : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::trustLoopbackPages());
    }
};
::testing::Environment *const g_settings = ::testing::AddGlobalTestEnvironment(new TrustedLoopbackSettings);

// Every call of the download page's functions is added to the title, "|"-separated.
const char kDownloadPage[] = R"(<html><head><title>-</title></head><body><script>
var log = [];
var fields = [];
function note(s) { log.push(s); document.title = log.join('|'); }
window.vue = {
  DownloadJsonInit: function (o) {
    note('init ' + o.nID + ' ' + o.filename + ' ' + o.state + ' ' + o.bIsComplete);
    fields.push([o.nID, o.filename, o.bytesReceived, o.totalBytes, o.bIsComplete, o.state, o.StartTime, o.EndTime,
                 o.SavePath].join(','));
  },
  DownloadUpdated: function (o) { note('update ' + o.nID + ' ' + o.state + ' ' + o.bIsComplete + ' ' + o.filename); },
  UpdateDownloadedJsonArry: function (o) {
    note('done ' + o.nID + ' ' + o.filename + ' ' + o.state + ' ' + o.bytesReceived + '/' + o.totalBytes);
  }
};
function initList() { note('initList'); note('fields ' + fields.join(';')); }
</script></body></html>)";

// The main window: saves downloads into its folder, writes down notices, titles and opened paths.
class DownloadView : public BrowserView
{
public:
    DownloadView() : m_container(new QWidget) { m_container->resize(400, 300); }

    vennic::WindowHandle GetContanierHandle() override { return m_container.get(); }
    std::wstring GetSaveFilePath(std::wstring fileName) override
    {
        if (folder.isEmpty())
            return std::wstring();
        return QString(folder + QLatin1Char('/') + QString::fromStdWString(fileName)).toStdWString();
    }
    void showStartDownloadWnd() override { ++started; }
    void showDownloadCompleteWnd() override { ++completed; }
    void showDownloadFailedWnd() override { ++failed; }
    void OpenFilePath(std::wstring path) override { opened.push_back(L"folder " + path); }
    void OpenFile(std::wstring path) override { opened.push_back(L"file " + path); }
    void OnSetTitle(vennic::RefPtr<vennic::Browser> browser, const std::wstring &title) override
    {
        titles[browser->GetIdentifier()] = QString::fromStdWString(title);
    }

    QString folder;
    int started = 0;
    int completed = 0;
    int failed = 0;
    std::vector<std::wstring> opened;
    std::map<int, QString> titles;

private:
    std::unique_ptr<QWidget> m_container;
};

class DownloadsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        ASSERT_TRUE(downloads.isValid());
        QFile::remove(DataPaths::downloadRecordFile());
        ASSERT_TRUE(QDir().mkpath(DataPaths::dataFolder()));
        server.setDefaultResponse(testsupport::LoopbackHttpServer::ok("<html><title>page</title></html>", "text/html"));
        server.setResponse(QStringLiteral("/halvor/dist/download.html"),
                           testsupport::LoopbackHttpServer::ok(kDownloadPage, "text/html"));
        // Another site with the same functions: it must never hear of a download.
        server.setResponse(QStringLiteral("/elsewhere.html"), testsupport::LoopbackHttpServer::ok(kDownloadPage, "text/html"));
    }
    void start()
    {
        m_saved = ebank_ui::SetViewFactory(ViewType::Main, [this](const PopupViewInfo &, BrowserContext *) {
            window = new DownloadView;
            window->folder = downloads.path();
            return window;
        });
        context.reset(new BrowserContextImpl);
        ASSERT_NE(context->InitEBankView(std::wstring()), nullptr);
        ASSERT_NE(window, nullptr);
        // The built-in download page's address, on the test server.
        ebank_ui::SetBuiltInPageHost(QStringLiteral("127.0.0.1:%1").arg(server.port()));
    }
    void TearDown() override
    {
        context.reset();
        if (m_saved)
            ebank_ui::SetViewFactory(ViewType::Main, m_saved);
    }

    vennic::RefPtr<vennic::Browser> page(const QString &url)
    {
        const int id = context->NewPage(window->GetContanierHandle(), url.toStdWString(), false);
        EXPECT_GE(id, 0);
        vennic::RefPtr<vennic::Browser> browser = BrowserContextInspector::browser(*context, id);
        if (browser) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return browser->GetMainFrame()->GetURL() == url; }, 15000));
        }
        return browser;
    }
    // A download page opened by the context, filled once it has loaded.
    vennic::RefPtr<vennic::Browser> downloadPage()
    {
        vennic::RefPtr<vennic::Browser> browser = page(QString::fromStdWString(g_downloadPageUrl));
        if (browser) {
            EXPECT_TRUE(waitForTitle(browser, QStringLiteral("initList")));
        }
        return browser;
    }
    QString title(const vennic::RefPtr<vennic::Browser> &browser) { return window->titles[browser->GetIdentifier()]; }
    bool waitForTitle(const vennic::RefPtr<vennic::Browser> &browser, const QString &part, int ms = 15000)
    {
        const bool found = QTest::qWaitFor([&] { return title(browser).contains(part); }, ms);
        if (!found)
            ADD_FAILURE() << "title lacks " << part.toStdString() << ": " << title(browser).toStdString();
        return found;
    }
    // The id of the last download the page was told of.
    int lastDownloadId(const vennic::RefPtr<vennic::Browser> &browser)
    {
        const QRegularExpression update(QStringLiteral("update (\\d+) "));
        int id = -1;
        auto it = update.globalMatch(title(browser));
        while (it.hasNext())
            id = it.next().captured(1).toInt();
        return id;
    }
    static testsupport::LoopbackHttpServer::Response attachment(const QByteArray &body, const QByteArray &name)
    {
        testsupport::LoopbackHttpServer::Response r = testsupport::LoopbackHttpServer::ok(body, "application/pdf");
        r.headers.append({"Content-Disposition", "attachment; filename=\"" + name + "\""});
        return r;
    }
    void command(const vennic::RefPtr<vennic::Browser> &browser, const std::string &name,
                 const vennic::RefPtr<vennic::ListValue> &args)
    {
        vennic::RefPtr<vennic::ProcessMessage> message = vennic::ProcessMessage::Create(kRequestId + "_" + name);
        for (size_t i = 0; i < args->GetSize(); ++i) {
            if (args->GetType(i) == vennic::VTYPE_INT)
                message->GetArgumentList()->SetInt(i, args->GetInt(i));
            else
                message->GetArgumentList()->SetString(i, args->GetString(i));
        }
        context->OnProcessMessageReceived(browser, browser->GetMainFrame(), vennic::PID_RENDERER, message);
    }
    static vennic::RefPtr<vennic::ListValue> args(const QString &text, int number = -1)
    {
        vennic::RefPtr<vennic::ListValue> list = vennic::ListValue::Create();
        list->SetString(0, text);
        if (number >= 0)
            list->SetInt(1, number);
        return list;
    }
    static vennic::RefPtr<vennic::ListValue> ints(int a, int b)
    {
        vennic::RefPtr<vennic::ListValue> list = vennic::ListValue::Create();
        list->SetInt(0, a);
        list->SetInt(1, b);
        return list;
    }
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    testsupport::LoopbackHttpServer server{testsupport::trustedLoopbackPort()};
    QTemporaryDir downloads;
    std::unique_ptr<BrowserContextImpl> context;
    DownloadView *window = nullptr;

private:
    ebank_ui::ViewFactory m_saved;
};

}  // namespace

TEST_F(DownloadsTest, TheDownloadPageReceivesEveryFieldOfARecord)
{
    // Nine fields that all differ, so a field read from its neighbour shows.
    DownloadRecord record = ebank_ui::EmptyDownloadRecord();
    record.nID = 7;
    record.bIsComplete = 1;
    ASSERT_TRUE(ebank_ui::SetRecordFieldText(record.filename, "回单.pdf"));
    ASSERT_TRUE(ebank_ui::SetRecordFieldText(record.bytesReceived, "11"));
    ASSERT_TRUE(ebank_ui::SetRecordFieldText(record.totalBytes, "22"));
    ASSERT_TRUE(ebank_ui::SetRecordFieldText(record.state, "pause"));
    ASSERT_TRUE(ebank_ui::SetRecordFieldText(record.StartTime, "2026-01-02 03:04:05"));
    ASSERT_TRUE(ebank_ui::SetRecordFieldText(record.EndTime, "2026-06-07 08:09:10"));
    ASSERT_TRUE(ebank_ui::SetRecordFieldText(record.SavePath, "/home/u/Downloads/回单.pdf"));
    ASSERT_TRUE(ebank_ui::WriteDownloadRecords(DataPaths::downloadRecordFile(), {record}));

    start();
    const vennic::RefPtr<vennic::Browser> list = downloadPage();
    ASSERT_TRUE(list);
    EXPECT_TRUE(waitForTitle(list, QStringLiteral("fields 7,回单.pdf,11,22,true,pause,2026-01-02 03:04:05,"
                                                  "2026-06-07 08:09:10,/home/u/Downloads/回单.pdf")));
}

// Which names a new download may take, decided from the disk and the running downloads before
// any transfer: a file, a link (even a broken one) and a running download's path are taken.
TEST_F(DownloadsTest, ANewDownloadSkipsNamesTakenOnDiskOrByARunningDownload)
{
    start();
    vennic::RefPtr<vennic::Browser> browser = page(server.url(QStringLiteral("/start")).toString());
    ASSERT_TRUE(browser);
    testsupport::writeFile(downloads.filePath(QStringLiteral("report.pdf")), "earlier");
    ASSERT_TRUE(QFile::link(downloads.filePath(QStringLiteral("gone")), downloads.filePath(QStringLiteral("report(1).pdf"))));
    testsupport::writeFile(downloads.filePath(QStringLiteral("report(3).pdf")), "earlier");

    // Starts download id of report.pdf without a transfer; the path it is saved at.
    auto begin = [&](uint32_t id) {
        vennic::DownloadItem::State state;
        state.id = id;
        state.inProgress = true;
        QString chosen;
        auto callback = std::make_shared<vennic::BeforeDownloadCallback>(
            [&chosen](bool accepted, const QString &path, bool) { chosen = accepted ? path : QStringLiteral("<dropped>"); });
        context->OnBeforeDownload(browser, vennic::DownloadItem::Create(state), QStringLiteral("report.pdf"), callback);
        return chosen.toStdString();
    };
    EXPECT_EQ(begin(9001), downloads.filePath(QStringLiteral("report(2).pdf")).toStdString());
    // report(2).pdf is now a running download's, though nothing is on disk yet.
    EXPECT_FALSE(QFileInfo::exists(downloads.filePath(QStringLiteral("report(2).pdf"))));
    EXPECT_EQ(begin(9002), downloads.filePath(QStringLiteral("report(4).pdf")).toStdString());
}

TEST_F(DownloadsTest, ACompletedDownloadIsRecordedAndReportedToTheDownloadPages)
{
    start();
    const QByteArray body(200 * 1024, 'r');
    server.setResponse(QStringLiteral("/get/report"), attachment(body, "report.pdf"));
    vennic::RefPtr<vennic::Browser> list = downloadPage();
    vennic::RefPtr<vennic::Browser> list2 = downloadPage();
    vennic::RefPtr<vennic::Browser> other = page(server.url(QStringLiteral("/start")).toString());
    // A page that went to the download page's address by itself is filled, but not told of downloads.
    vennic::RefPtr<vennic::Browser> wandered = page(server.url(QStringLiteral("/start?wander")).toString());
    ASSERT_TRUE(list && list2 && other && wandered);
    context->LoadURL(wandered->GetIdentifier(), g_downloadPageUrl);
    ASSERT_TRUE(waitForTitle(wandered, QStringLiteral("initList")));

    context->LoadURL(other->GetIdentifier(), server.url(QStringLiteral("/get/report")).toString().toStdWString());
    ASSERT_TRUE(waitForTitle(list, QStringLiteral("done 1 report.pdf resume 204800/204800")));
    ASSERT_TRUE(waitForTitle(list2, QStringLiteral("done 1 report.pdf resume 204800/204800")));
    EXPECT_FALSE(title(wandered).contains(QStringLiteral("update")));
    EXPECT_FALSE(title(wandered).contains(QStringLiteral("done")));
    const QString saved = downloads.filePath(QStringLiteral("report.pdf"));
    EXPECT_EQ(readAll(saved), body);
    EXPECT_TRUE(title(list).contains(QStringLiteral("update ")));  // running updates came first
    EXPECT_EQ(window->started, 1);
    EXPECT_EQ(window->completed, 1);

    // Written at once, not only at exit.
    std::vector<DownloadRecord> records = ebank_ui::ReadDownloadRecords(DataPaths::downloadRecordFile());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].nID, 1);
    EXPECT_EQ(ebank_ui::RecordFieldText(records[0].filename), "report.pdf");
    EXPECT_EQ(ebank_ui::RecordFieldText(records[0].SavePath), saved.toStdString());
    EXPECT_EQ(ebank_ui::RecordFieldText(records[0].bytesReceived), "204800");
    EXPECT_EQ(ebank_ui::RecordFieldText(records[0].state), "resume");
    EXPECT_EQ(records[0].bIsComplete, 1);
    EXPECT_EQ(ebank_ui::RecordFieldText(records[0].StartTime).size(), 19u);

    // The same name again: the record and the file make it report(1).pdf.
    context->LoadURL(other->GetIdentifier(), server.url(QStringLiteral("/get/report?again")).toString().toStdWString());
    ASSERT_TRUE(waitForTitle(list, QStringLiteral("done 2 report(1).pdf")));
    EXPECT_EQ(readAll(downloads.filePath(QStringLiteral("report(1).pdf"))), body);
    EXPECT_EQ(readAll(saved), body);

    // A download page opened now is filled with both records.
    vennic::RefPtr<vennic::Browser> second = downloadPage();
    ASSERT_TRUE(second);
    EXPECT_TRUE(title(second).contains(QStringLiteral("init 1 report.pdf resume true|init 2 report(1).pdf")))
        << title(second).toStdString();

    // The record survives the context.
    context.reset();
    EXPECT_EQ(ebank_ui::ReadDownloadRecords(DataPaths::downloadRecordFile()).size(), 2u);
}

// A full record drops its oldest entry for a new one: never more records than the client reads
// back at its next start.
TEST_F(DownloadsTest, AFullRecordDropsItsOldestEntry)
{
    std::vector<DownloadRecord> full(ebank_ui::kMaxDownloadRecords, ebank_ui::EmptyDownloadRecord());
    for (size_t i = 0; i < full.size(); ++i) {
        full[i].nID = int32_t(i + 1);
        ebank_ui::SetRecordFieldText(full[i].filename, "old" + std::to_string(i + 1) + ".pdf");
    }
    ASSERT_TRUE(ebank_ui::WriteDownloadRecords(DataPaths::downloadRecordFile(), full));
    start();
    ASSERT_EQ(BrowserContextInspector::records(*context).size(), ebank_ui::kMaxDownloadRecords);
    server.setResponse(QStringLiteral("/get/new"), attachment("new", "new.pdf"));
    vennic::RefPtr<vennic::Browser> other = page(server.url(QStringLiteral("/start")).toString());
    ASSERT_TRUE(other);
    context->LoadURL(other->GetIdentifier(), server.url(QStringLiteral("/get/new")).toString().toStdWString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->completed == 1; }, 15000));

    const std::vector<DownloadRecord> records = ebank_ui::ReadDownloadRecords(DataPaths::downloadRecordFile());
    ASSERT_EQ(records.size(), ebank_ui::kMaxDownloadRecords);
    EXPECT_EQ(records.front().nID, 2);
    EXPECT_EQ(records.back().nID, int32_t(ebank_ui::kMaxDownloadRecords + 1));
    EXPECT_EQ(ebank_ui::RecordFieldText(records.back().filename), "new.pdf");
}

TEST_F(DownloadsTest, PauseResumeAndCancelFromTheDownloadPage)
{
    start();
    testsupport::LoopbackHttpServer::Response stalled = attachment(QByteArray(1024 * 1024, 's'), "big.bin");
    stalled.delivery = testsupport::LoopbackHttpServer::Delivery::StallMidBody;
    stalled.bodyBytesSent = 64 * 1024;
    server.setResponse(QStringLiteral("/get/big"), stalled);
    vennic::RefPtr<vennic::Browser> list = downloadPage();
    vennic::RefPtr<vennic::Browser> other = page(server.url(QStringLiteral("/start")).toString());
    ASSERT_TRUE(list && other);

    context->LoadURL(other->GetIdentifier(), server.url(QStringLiteral("/get/big")).toString().toStdWString());
    ASSERT_TRUE(waitForTitle(list, QStringLiteral(" resume false big.bin")));
    const int id = lastDownloadId(list);
    ASSERT_GT(id, 0);

    // A running download's file may be opened.
    const QString path = downloads.filePath(QStringLiteral("big.bin"));
    command(list, "openFileDir", args(path));
    ASSERT_EQ(window->opened.size(), 1u);
    EXPECT_EQ(window->opened[0], L"folder " + path.toStdWString());

    // The transfer is stalled, so no update of the engine carries the requests: they apply at once.
    const QString prefix = QStringLiteral("update %1 ").arg(id);
    command(list, "changeDownloadState", ints(id, 0));
    ASSERT_TRUE(waitForTitle(list, prefix + QStringLiteral("pause false")));
    command(list, "changeDownloadState", ints(id, 1));
    ASSERT_TRUE(
        waitForTitle(list, prefix + QStringLiteral("pause false big.bin|") + prefix + QStringLiteral("resume")));
    command(list, "changeDownloadState", ints(id, 2));
    ASSERT_TRUE(waitForTitle(list, prefix + QStringLiteral("cancel false")));
    QTest::qWait(300);
    EXPECT_FALSE(title(list).contains(QStringLiteral("done ")));
    EXPECT_TRUE(BrowserContextInspector::records(*context).empty());
    EXPECT_EQ(window->completed, 0);

    // Ended: its file is no download's any more.
    window->opened.clear();
    command(list, "openDownloadFile", args(path));
    EXPECT_TRUE(window->opened.empty());

    // A request for a download that does not exist changes nothing.
    command(list, "changeDownloadState", ints(9999, 2));
}

TEST_F(DownloadsTest, ADownloadWhoseFileCannotBeWrittenReportsFailure)
{
    start();
    // The window's folder lies under a plain file: nothing can be written there.
    QFile blocker(downloads.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    window->folder = blocker.fileName() + QStringLiteral("/sub");
    server.setResponse(QStringLiteral("/get/x"), attachment(QByteArray(4096, 'x'), "x.pdf"));
    vennic::RefPtr<vennic::Browser> list = downloadPage();
    vennic::RefPtr<vennic::Browser> other = page(server.url(QStringLiteral("/start")).toString());
    ASSERT_TRUE(list && other);

    context->LoadURL(other->GetIdentifier(), server.url(QStringLiteral("/get/x")).toString().toStdWString());
    ASSERT_TRUE(waitForTitle(list, QStringLiteral(" cancel false x.pdf")));
    EXPECT_FALSE(title(list).contains(QStringLiteral("done ")));
    EXPECT_EQ(window->completed, 0);
    EXPECT_TRUE(BrowserContextInspector::records(*context).empty());

    // A window that gives no path refuses the download: no notice, and a blank page that was
    // opened only for it is closed.
    window->folder.clear();
    const int started = window->started;
    const int blankId = context->NewPage(window->GetContanierHandle(), std::wstring(), false);
    ASSERT_TRUE(BrowserContextInspector::browser(*context, blankId));
    context->LoadURL(blankId, server.url(QStringLiteral("/get/x?refused")).toString().toStdWString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !BrowserContextInspector::browser(*context, blankId); }, 15000));
    EXPECT_EQ(window->started, started);
}

TEST_F(DownloadsTest, FileCommandsActOnlyOnRecordedDownloads)
{
    // A record file from an earlier run: record 4 names a file that exists, record 5 one gone.
    const QString recorded = downloads.filePath(QStringLiteral("回单.pdf"));
    const QString stranger = downloads.filePath(QStringLiteral("stranger.txt"));
    for (const QString &file : {recorded, stranger}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    std::vector<DownloadRecord> records;
    for (int id : {4, 5}) {
        DownloadRecord r = ebank_ui::EmptyDownloadRecord();
        r.nID = id;
        r.bIsComplete = 1;
        const QString path = id == 4 ? recorded : downloads.filePath(QStringLiteral("gone.pdf"));
        ebank_ui::SetRecordFieldText(r.filename, QFileInfo(path).fileName().toStdString());
        ebank_ui::SetRecordFieldText(r.SavePath, path.toStdString());
        records.push_back(r);
    }
    ASSERT_TRUE(ebank_ui::WriteDownloadRecords(DataPaths::downloadRecordFile(), records));
    start();
    ASSERT_EQ(BrowserContextInspector::records(*context).size(), 2u);
    vennic::RefPtr<vennic::Browser> list = downloadPage();
    ASSERT_TRUE(list);
    // The title collapses the blanks around the empty state text.
    EXPECT_TRUE(title(list).contains(QStringLiteral("init 4 回单.pdf true|init 5 gone.pdf")))
        << title(list).toStdString();

    // Opening: only recorded paths, exactly as recorded.
    const QStringList refused = {stranger, QStringLiteral("/etc/passwd"), downloads.path(),
                                 downloads.path() + QStringLiteral("/./回单.pdf"), QString()};
    for (const QString &path : refused) {
        command(list, "openFileDir", args(path));
        command(list, "openDownloadFile", args(path));
    }
    EXPECT_TRUE(window->opened.empty());
    command(list, "openDownloadFile", args(recorded));
    command(list, "openFileDir", args(recorded));
    ASSERT_EQ(window->opened.size(), 2u);
    EXPECT_EQ(window->opened[0], L"file " + recorded.toStdWString());
    EXPECT_EQ(window->opened[1], L"folder " + recorded.toStdWString());

    // Deleting a path no record has deletes no file, but still drops the numbered record.
    command(list, "deleteDownloadFile", args(stranger, 5));
    EXPECT_TRUE(QFile::exists(stranger));
    ASSERT_EQ(BrowserContextInspector::records(*context).size(), 1u);
    // An empty path changes nothing.
    command(list, "deleteDownloadFile", args(QString(), 4));
    ASSERT_EQ(BrowserContextInspector::records(*context).size(), 1u);
    // A recorded path: the file and the record go, and the file is written at once.
    command(list, "deleteDownloadFile", args(recorded, 4));
    EXPECT_FALSE(QFile::exists(recorded));
    EXPECT_TRUE(BrowserContextInspector::records(*context).empty());
    EXPECT_EQ(readAll(DataPaths::downloadRecordFile()), QByteArray());
}

TEST_F(DownloadsTest, ADownloadPageThatWentElsewhereHearsNoMoreOfDownloads)
{
    start();
    server.setResponse(QStringLiteral("/get/report"), attachment(QByteArray(4096, 'r'), "report.pdf"));
    vennic::RefPtr<vennic::Browser> list = downloadPage();
    vennic::RefPtr<vennic::Browser> left = downloadPage();
    vennic::RefPtr<vennic::Browser> other = page(server.url(QStringLiteral("/start")).toString());
    ASSERT_TRUE(list && left && other);
    // Same host and port, another path: another page.
    const QString elsewhere = server.url(QStringLiteral("/elsewhere.html")).toString();
    context->LoadURL(left->GetIdentifier(), elsewhere.toStdWString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return left->GetMainFrame()->GetURL() == elsewhere; }, 15000));
    window->titles[left->GetIdentifier()].clear();

    context->LoadURL(other->GetIdentifier(), server.url(QStringLiteral("/get/report")).toString().toStdWString());
    ASSERT_TRUE(waitForTitle(list, QStringLiteral("done 1 report.pdf")));
    QTest::qWait(300);
    EXPECT_FALSE(title(left).contains(QStringLiteral("update"))) << title(left).toStdString();
    EXPECT_FALSE(title(left).contains(QStringLiteral("done"))) << title(left).toStdString();
    EXPECT_FALSE(title(left).contains(QStringLiteral("report.pdf"))) << title(left).toStdString();
}

TEST_F(DownloadsTest, StateRequestsForNoRunningDownloadAreNotKept)
{
    start();
    vennic::RefPtr<vennic::Browser> list = downloadPage();
    ASSERT_TRUE(list);
    for (int i = 0; i < 1000; ++i)
        command(list, "changeDownloadState", ints(100000 + i, i % 3));
    EXPECT_EQ(BrowserContextInspector::pendingStateChanges(*context), 0u);
}

TEST_F(DownloadsTest, TheRecordFileIsWrittenOnlyAfterAChange)
{
    // 1000 bytes: two records and the start of a third, kept as they are when nothing changes.
    std::vector<DownloadRecord> records;
    for (int id : {1, 2}) {
        DownloadRecord r = ebank_ui::EmptyDownloadRecord();
        r.nID = id;
        records.push_back(r);
    }
    ASSERT_TRUE(ebank_ui::WriteDownloadRecords(DataPaths::downloadRecordFile(), records));
    {
        QFile file(DataPaths::downloadRecordFile());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(QByteArray(16, '\x07'));
    }
    const QByteArray before = readAll(DataPaths::downloadRecordFile());
    ASSERT_EQ(before.size(), 1000);
    start();
    ASSERT_EQ(BrowserContextInspector::records(*context).size(), 2u);
    context.reset();
    EXPECT_EQ(readAll(DataPaths::downloadRecordFile()), before);

    // No file and no download: still no file.
    QFile::remove(DataPaths::downloadRecordFile());
    start();
    context.reset();
    EXPECT_FALSE(QFile::exists(DataPaths::downloadRecordFile()));
}

TEST_F(DownloadsTest, ADeletionTakesTheRecordWhoseFileItDeleted)
{
    // An earlier run's file in which two records share number 4.
    const QString first = downloads.filePath(QStringLiteral("first.pdf"));
    const QString second = downloads.filePath(QStringLiteral("second.pdf"));
    std::vector<DownloadRecord> records;
    for (const QString &path : {first, second}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        DownloadRecord r = ebank_ui::EmptyDownloadRecord();
        r.nID = 4;
        r.bIsComplete = 1;
        ebank_ui::SetRecordFieldText(r.filename, QFileInfo(path).fileName().toStdString());
        ebank_ui::SetRecordFieldText(r.SavePath, path.toStdString());
        records.push_back(r);
    }
    ASSERT_TRUE(ebank_ui::WriteDownloadRecords(DataPaths::downloadRecordFile(), records));
    start();
    vennic::RefPtr<vennic::Browser> list = downloadPage();
    ASSERT_TRUE(list);

    command(list, "deleteDownloadFile", args(second, 4));
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_TRUE(QFile::exists(first));
    const std::vector<DownloadRecord> left = ebank_ui::ReadDownloadRecords(DataPaths::downloadRecordFile());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(ebank_ui::RecordFieldText(left[0].SavePath), first.toStdString());
}

// A page names its downloads: the names land neither hidden nor as something the desktop runs.
TEST_F(DownloadsTest, NamesAPageGivesAreMadeHarmless)
{
    start();
    vennic::RefPtr<vennic::Browser> list = downloadPage();
    vennic::RefPtr<vennic::Browser> other = page(server.url(QStringLiteral("/start")).toString());
    ASSERT_TRUE(list && other);
    const std::pair<QByteArray, QString> cases[] = {
        {".bashrc", QStringLiteral("_bashrc")},
        {"bank.desktop", QStringLiteral("bank.desktop.download")},
        {"../../.profile", QStringLiteral("_profile")},
        {"\u200B.bashrc", QStringLiteral("_bashrc(1)")},
        // Characters that show nothing at the end of a name go too.
        {"evil.desktop\u200B", QStringLiteral("evil.desktop.download")},
        {"evil.desktop\u00AD", QStringLiteral("evil.desktop(1).download")},
        {"evil.desktop\uFE0F", QStringLiteral("evil.desktop(2).download")},
        {"evil.desktop\u200E", QStringLiteral("evil.desktop(3).download")},
        {"evil.desktop\u2060", QStringLiteral("evil.desktop(4).download")},
        // 87 bytes of room in a short folder: 99 for the record, less the longest "(n)".
        {QByteArray(79, 'A') + ".desktop" + QByteArray(100, 'x'), QString(78, QLatin1Char('A')) + QStringLiteral(".download")},
    };
    int done = 0;
    for (const auto &c : cases) {
        const QString path = QStringLiteral("/get/") + QString::number(done);
        server.setResponse(path, attachment("echo owned", c.first));
        context->LoadURL(other->GetIdentifier(), server.url(path).toString().toStdWString());
        ++done;
        ASSERT_TRUE(waitForTitle(list, QStringLiteral("done %1 ").arg(done) + c.second)) << c.first.toStdString();
        EXPECT_EQ(readAll(downloads.filePath(c.second)), QByteArray("echo owned"));
        EXPECT_FALSE(QFile::exists(downloads.filePath(QString::fromLatin1(c.first))));
    }
    // The notices come on turns of their own, after the engine's event.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->completed == done; }, 10000));
}

namespace {

// A name a desktop runs when opened, judged independently of the client's own rule.
bool launcherName(const QString &name)
{
    static const QRegularExpression launcher(QStringLiteral("\\.(desktop|kdelnk|jar)[.\\s\\x{200B}]*$"),
                                             QRegularExpression::CaseInsensitiveOption);
    return launcher.match(name).hasMatch();
}

// A download folder of exactly length bytes below base.
QString folderOfLength(const QString &base, int length)
{
    QString folder = base + QStringLiteral("/");
    while (folder.size() < length)
        folder += folder.size() % 200 == 0 ? QLatin1Char('/') : QLatin1Char('d');
    return folder;
}

}  // namespace

// However long the download folder, a download is saved under a name that fits its record
// (99 bytes of name, 255 of path, numbered or not) and that the desktop does not run; where no
// such name fits, the download is refused and the window says so.
TEST_F(DownloadsTest, EveryFolderLengthGivesANameThatFitsOrAClearRefusal)
{
    start();
    vennic::RefPtr<vennic::Browser> other = page(server.url(QStringLiteral("/start")).toString());
    ASSERT_TRUE(other);
    const QString undecodable = QString::fromUtf8(QByteArray(29, '\xff'));
    const QString names[] = {QStringLiteral("a.desktop"),     QStringLiteral("a.desktop"),
                             QStringLiteral("a.desktop.download"), QStringLiteral("evil.desktop\u200B"),
                             undecodable,                      undecodable + QStringLiteral(".pdf"),
                             QStringLiteral("report.pdf"),     QString(150, QLatin1Char('x')) + QStringLiteral(".jar")};
    uint32_t id = 1000;
    int refused = 0;
    for (int length = 200; length <= 260; ++length) {
        window->folder = folderOfLength(downloads.path(), length);
        ASSERT_EQ(window->folder.toUtf8().size(), length);
        for (const QString &name : names) {
            SCOPED_TRACE(QStringLiteral("%1 in a folder of %2 bytes").arg(name).arg(length).toStdString());
            vennic::DownloadItem::State state;
            state.id = ++id;
            state.inProgress = true;
            bool continued = false;
            QString saved;
            context->OnBeforeDownload(other, vennic::DownloadItem::Create(state), name,
                                      std::make_shared<vennic::BeforeDownloadCallback>(
                                          [&](bool accepted, const QString &path, bool) {
                                              continued = accepted;
                                              saved = path;
                                          }));
            // Room for a guarded name ("a.download") and a "(n)" leaves every name a place.
            if (length <= 232) {
                EXPECT_TRUE(continued);
            }
            if (!continued) {
                ++refused;
                continue;
            }
            ASSERT_TRUE(saved.startsWith(window->folder + QLatin1Char('/'))) << saved.toStdString();
            const QString fileName = saved.mid(window->folder.size() + 1);
            EXPECT_LE(saved.toUtf8().size(), 255);
            EXPECT_LE(fileName.toUtf8().size(), 99);
            EXPECT_FALSE(fileName.isEmpty() || fileName.startsWith(QLatin1Char('.')));
            EXPECT_FALSE(launcherName(fileName)) << fileName.toStdString();
        }
    }
    // Past 242 bytes not one byte of name is left.
    EXPECT_GE(refused, 18 * 8);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->failed == refused; }, 10000)) << window->failed;
}

// Through the engine: a folder 239 bytes long still takes a download, under a name cut short
// rather than one the desktop runs; one that leaves no room refuses it, writing nothing.
TEST_F(DownloadsTest, ALongDownloadFolderCutsTheNameOrRefusesTheDownload)
{
    start();
    vennic::RefPtr<vennic::Browser> list = downloadPage();
    vennic::RefPtr<vennic::Browser> other = page(server.url(QStringLiteral("/start")).toString());
    ASSERT_TRUE(list && other);
    server.setResponse(QStringLiteral("/get/launcher"), attachment("[Desktop Entry]", "a.desktop"));

    window->folder = folderOfLength(downloads.path(), 239);
    ASSERT_TRUE(QDir().mkpath(window->folder));
    context->LoadURL(other->GetIdentifier(), server.url(QStringLiteral("/get/launcher")).toString().toStdWString());
    ASSERT_TRUE(waitForTitle(list, QStringLiteral("done ")));
    const std::vector<DownloadRecord> &records = BrowserContextInspector::records(*context);
    ASSERT_EQ(records.size(), 1u);
    const QString saved = QString::fromStdString(ebank_ui::RecordFieldText(records[0].SavePath));
    EXPECT_EQ(saved, window->folder + QStringLiteral("/a.d"));
    EXPECT_EQ(QString::fromStdString(ebank_ui::RecordFieldText(records[0].filename)), QStringLiteral("a.d"));
    EXPECT_EQ(readAll(saved), QByteArray("[Desktop Entry]"));
    EXPECT_EQ(window->failed, 0);

    window->folder = folderOfLength(downloads.path(), 250);
    ASSERT_TRUE(QDir().mkpath(window->folder));
    context->LoadURL(other->GetIdentifier(), server.url(QStringLiteral("/get/launcher?again")).toString().toStdWString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->failed == 1; }, 15000));
    EXPECT_TRUE(QDir(window->folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(BrowserContextInspector::records(*context).size(), 1u);
}
