// The main window's start-up queries against a scripted loopback update service, each test in a
// fresh home: the version policy and update answers (a table of the answer rows), the dialogs
// they open and their buttons, the request shapes, the error-reply rule, the time limit, the
// device report's token and the settings dialog's update request.
#include "apps/ebank/ebank_ui/mainwindow/ebankviewimpl.h"

#include "apps/ebank/ebank_ui/context/idlecontext_test.h"
#include "apps/ebank/ebank_ui/context/browserview.h"
#include "apps/ebank/ebank_ui/mainwindow/urlopener.h"
#include "apps/ebank/ebank_ui/pagedialogs/clientboxes.h"
#include "apps/ebank/ebank_ui/pagedialogs/pagedialogprovider.h"
#include "apps/ebank/ebank_ui/updatedialogs/updatepkgdownloadwindow.h"
#include "apps/ebank/ebank_ui/updatedialogs/updatetips.h"
#include "apps/ebank/ebank_ui/updatedialogs/versiondisabled.h"
#include "apps/ebank/services/config/config.h"
#include "apps/ebank/services/config/datapaths.h"
#include "apps/ebank/services/pubfunc/pubfunc.h"
#include "testsupport/log_capture.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/settings_environment.h"
#include "testsupport/test_files.h"
#include "testsupport/wait_until.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Server = testsupport::LoopbackHttpServer;

// The build's key differs from the one in config.json, so a recorded request shows which source it
// was made from.
const char kBuildKey[] = "BUILDKEY00000001";
const char kConfigKey[] = "CONFIGKEY0000002";
const char kDownloadPage[] = "https://download.example.test/setup/download/gm/86/mac/801/VavevoDirizozazud.pkg";
// These two texts repeat the ones in the window's update code; a change there has to be made here
// as well.
const QString kUnusable = QStringLiteral("当前客户端版本已不可使用，请您重新下载安装我行网银新版客户端。");
const QString kMustUpgrade = QStringLiteral("当前客户端版本已不可使用，请进行升级。");

// The build's update service, used when config.json names none; its settings point here.
Server *g_defaultService = nullptr;

// The build settings point at the default service, made when the tests start.
class UpdateSettingsEnvironment : public testsupport::SettingsEnvironment
{
public:
    // Hands the base class a function instead of finished settings. This object is made during
    // static initialisation, and the server must not be started that early.
    UpdateSettingsEnvironment()
        : testsupport::SettingsEnvironment(std::function<QByteArray()>([]() -> QByteArray {
              // Shared by the tests of this program and deleted in TearDown(), after the last of
              // them.
              g_defaultService = new Server;
              // The settings are lines of key=value. The time limit of 1500 ms at the end is short
              // so that the silent-server test need not wait long.
              return QByteArray("g_page_homezip=http://home.example.test/index.html\n") +
                     "g_kDefaultInterfaceDomain=" + g_defaultService->url(QStringLiteral("/default/")).toEncoded() +
                     "\ng_clientDownloadPage=" + kDownloadPage + "\nsoftware_key=" + kBuildKey +
                     "\nupdateRequestTimeoutMs=1500\n";
          }))
    {
    }
    void TearDown() override { delete g_defaultService; }
};
::testing::Environment *const settingsEnvironment =
    ::testing::AddGlobalTestEnvironment(new UpdateSettingsEnvironment);

// A settings dialog window that asks for update queries.
class FakeSettingsDialog : public QWidget, public BrowserView
{
    Q_OBJECT
public:
    // The widget is its own handle, which lets DialogContext compare handles with the dialog's
    // address.
    vennic::WindowHandle GetContanierHandle() override { return this; }
signals:
    // Name and signature must stay as they are: the main window connects to this signal by its
    // text, so a mismatch shows up only at run time.
    void startUpdate();
};

// Opens the settings dialog for every dialog page.
class DialogContext : public IdleContext
{
public:
    // A plain member, so the dialog lives as long as the context and is not owned by the window
    // under test.
    FakeSettingsDialog settingsDialog;

    vennic::WindowHandle CreateNewPopupView(PopupViewInfo &, vennic::WindowOpenDisposition) override
    {
        return &settingsDialog;
    }
    BrowserView *getBrowserViewByHandle(vennic::WindowHandle handle) override
    {
        // Other handles give null, which the window takes as "no such dialog open".
        return handle == &settingsDialog ? &settingsDialog : nullptr;
    }
};

// Counts the window's quit questions and declines them, so the window stays.
class DecliningQuestions : public ebank_ui::PageDialogProvider
{
public:
    int asked = 0;
    // Stays 0 when the window hides its notice or download window before asking, so that the
    // question is not covered.
    int askedUnderAStayOnTopWindow = 0;  // a client window staying on top was still showing
    // Answers before returning, so a click that leads to the quit question has its whole effect by
    // the time the click returns.
    void askQuestion(const ebank_ui::QuestionBox &box, std::function<void(int)> answered) override
    {
        ++asked;
        // Has to be looked at here: once the question is answered, the hidden window may be
        // showing again.
        if (ebank_ui::ClientWindowStaysOnTop())
            ++askedUnderAStayOnTopWindow;
        answered(box.rejectButton);
    }
};

// Wraps the given entries in a policy answer; an empty string gives an empty list, which is a case
// of its own in the table below.
QByteArray policy(const char *entries)
{
    return QByteArray("{\"result\":[") + entries + "]}";
}

// Builds a successful update answer. The newest version decides whether there is something to
// offer, and the minimal one whether this client may still take it.
QByteArray offerAnswer(int newest, int minimal, int type, const QString &link)
{
    QJsonObject current{{"version", newest}, {"link", link}, {"name", "Dorvan 3.0"}, {"description", "修复若干问题"}};
    QJsonObject result{{"id", 7}, {"update_type", type}, {"current_version", current},
                       {"minimal_version", QJsonObject{{"version", minimal}}}};
    return QJsonDocument(QJsonObject{{"code", "000000"}, {"result", result}}).toJson();
}

class MainWindowUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_previousHome = qgetenv("HOME");
        // Set before the configuration is written below, so that the data files land in the
        // temporary home.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        m_previousProvider = ebank_ui::SetPageDialogProvider(&questions);
        // Records the addresses instead of opening them, and reports success so that the client
        // goes on as after a real opening.
        m_previousOpener = ebank_ui::SetUrlOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
        // Each run's policy answer rewrites the preference; start from "allowed".
        pubFunc::GetInstance()->setSettingsValue(QStringLiteral("2"), true);
        // Both service addresses lead to this test's server, so a request that still reaches the
        // build's service would be missing here.
        writeAppConfig(QJsonObject{{"urlprefix", base()}, {"checkUpdateUrl", base()}, {"software_key", kConfigKey}});
        // The device report is sent at every start, so it gets a plain answer even in tests that
        // are not about it.
        server.setResponse(QStringLiteral("/api/report-device"), Server::ok("{}", "application/json"));
    }
    void TearDown() override
    {
        view.reset();
        ebank_ui::SetUrlOpener(m_previousOpener);
        ebank_ui::SetPageDialogProvider(m_previousProvider);
        qputenv("HOME", m_previousHome);
    }

    // Ends in a slash; the request names, such as software-versions, follow directly.
    QString base() const { return server.url(QStringLiteral("/api/")).toString(); }
    QString link(const QString &name) const { return server.url(QStringLiteral("/pkg/") + name).toString(); }
    void writeAppConfig(const QJsonObject &config)
    {
        testsupport::writeFile(DataPaths::appConfigFile(), QJsonDocument(config).toJson());
    }
    void answerPolicy(const Server::Response &r) { server.setResponse(QStringLiteral("/api/software-versions"), r); }
    void answerUpdate(const Server::Response &r)
    {
        server.setResponse(QStringLiteral("/api/software-updates/latest"), r);
    }
    // Requests of the server whose target starts with path.
    QList<Server::Request> requestsTo(const Server &s, const QString &path) const
    {
        QList<Server::Request> found;
        for (const Server::Request &r : s.requests()) {
            // Compares the start of the target, so a path matches with whatever query follows it.
            if (r.target.startsWith(path.toUtf8()))
                found << r;
        }
        return found;
    }
    // Builds the window and waits until it has handled the update answer.
    void startAndWaitForUpdateAnswer()
    {
        view.reset(new EBankViewImpl(&context));
        // The handler logs this text and opens its dialog in the same call, so once the wait ends
        // the outcome can be checked.
        ASSERT_TRUE(testsupport::waitUntil([&] { return log.text().contains(QStringLiteral("获取版本更新响应")); }, 10000));
    }
    // Counts the time line entries for exactly this link. The closing quote keeps a longer link
    // with the same start from being counted.
    int linkRecords(const QString &packageLink) const
    {
        return QString::fromUtf8(testsupport::fileContent(DataPaths::timeLineFile()))
            .count(QStringLiteral("\"statusInfo\" : \"") + packageLink + QLatin1Char('"'));
    }

    Server server;
    DialogContext context;
    DecliningQuestions questions;
    QList<QUrl> opened;
    testsupport::LogCapture log;
    std::unique_ptr<EBankViewImpl> view;

private:
    // Declared after the window and therefore destroyed before it, one more reason why TearDown()
    // drops the window explicitly.
    QTemporaryDir m_home;
    QByteArray m_previousHome;
    ebank_ui::PageDialogProvider *m_previousProvider = nullptr;
    ebank_ui::UrlOpener m_previousOpener;
};

// The two notices differ in their text and in what the confirm button does, so the table tells
// them apart.
enum class Outcome { Nothing, Offer, NoticeUnusable, NoticeMustUpgrade };

struct AnswerRow
{
    // Serves as the test's name and as the package's file name, so it has to be unique and made of
    // letters and digits.
    const char *name;
    QByteArray policyBody;
    int policyStatus;
    // The update answer for a package link; empty: a failure code.
    std::function<QByteArray(const QString &link)> updateBody;
    int updateStatus;
    Outcome outcome;
};

class UpdateAnswerRows : public MainWindowUpdateTest, public ::testing::WithParamInterface<AnswerRow>
{
};

// Runs one row from start-up to dialog and checks both the dialog that must appear and the one
// that must not.
TEST_P(UpdateAnswerRows, DecideBetweenNothingOfferAndNotice)
{
    const AnswerRow row = GetParam();
    const QString packageLink = link(QString::fromLatin1(row.name) + QStringLiteral(".pkg"));
    // A row with another status still sends its body, to show that the body of an error is not
    // used.
    answerPolicy(row.policyStatus == 200 ? Server::ok(row.policyBody, "application/json")
                                         : Server::status(row.policyStatus, row.policyBody));
    // A row without a body function stands for a service that answers properly but reports a
    // failure code.
    const QByteArray updateBody = row.updateBody ? row.updateBody(packageLink) : QByteArray("{\"code\":\"100001\"}");
    answerUpdate(row.updateStatus == 200 ? Server::ok(updateBody, "application/json")
                                         : Server::status(row.updateStatus, updateBody));
    startAndWaitForUpdateAnswer();

    UpdateTips *offer = view->updateOffer();
    VersionDisabled *notice = view->versionDisabledNotice();
    // Compares two truths, so a row fails both when the offer is missing and when it appears
    // uninvited.
    EXPECT_EQ(offer != nullptr, row.outcome == Outcome::Offer);
    const bool noticeShown = row.outcome == Outcome::NoticeUnusable || row.outcome == Outcome::NoticeMustUpgrade;
    EXPECT_EQ(notice != nullptr, noticeShown);
    if (offer) {
        EXPECT_TRUE(offer->isVisible());
        EXPECT_EQ(offer->findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("可升级版本：Dorvan 3.0"));
        EXPECT_EQ(offer->findChild<QLabel *>(QStringLiteral("label_2"))->text(), QStringLiteral("修复若干问题"));
    }
    if (notice) {
        EXPECT_TRUE(notice->isVisible());
        EXPECT_TRUE(notice->isModal());
        // The notice is created without a parent and attached afterwards, so this shows that the
        // main window did take it over.
        EXPECT_EQ(notice->parentWidget(), view.get());
        EXPECT_EQ(notice->findChild<QLabel *>(QStringLiteral("label"))->text(),
                  row.outcome == Outcome::NoticeUnusable ? kUnusable : kMustUpgrade);
    }
    // The link of an offered version goes on the time line.
    const bool offered = row.outcome == Outcome::Offer || row.outcome == Outcome::NoticeMustUpgrade;
    // The link is recorded before the policy is looked at, so OfferWhileDisabled has one record
    // too. BelowMinimalDisabled has none, although its answer contained a link.
    EXPECT_EQ(linkRecords(packageLink), offered ? 1 : 0);
}

// Defined before the table because the rows copy these values while static objects are being set
// up.
const QByteArray kAllowed = policy("{\"status\":1}");
// The one entry with status 0 stands between two allowing ones: it must count wherever it is in
// the list.
const QByteArray kDisabled = policy("{\"status\":1},{\"status\":0},{\"status\":1}");

// Returns a function because the link contains the server's address, which is not known until the
// test runs. The two numbers are captured by value, as they outlive this call.
std::function<QByteArray(const QString &)> offerOf(int newest, int minimal)
{
    return [=](const QString &link) { return offerAnswer(newest, minimal, 1, link); };
}

// The client calls itself version 2. Versions (3, 2) are newer and still open to it, so they give
// an offer; with (3, 3) the minimal version is above 2, and with (2, 2) nothing is newer, so
// neither gives one. The policy then decides between silence and a notice.
INSTANTIATE_TEST_SUITE_P(
    Rows, UpdateAnswerRows,
    ::testing::Values(
        AnswerRow{"Offer", kAllowed, 200, offerOf(3, 2), 200, Outcome::Offer},
        AnswerRow{"OfferWhileDisabled", kDisabled, 200, offerOf(3, 2), 200, Outcome::NoticeMustUpgrade},
        AnswerRow{"BelowMinimalAllowed", kAllowed, 200, offerOf(3, 3), 200, Outcome::Nothing},
        AnswerRow{"BelowMinimalDisabled", kDisabled, 200, offerOf(3, 3), 200, Outcome::NoticeUnusable},
        AnswerRow{"NoNewerAllowed", kAllowed, 200, offerOf(2, 2), 200, Outcome::Nothing},
        AnswerRow{"NoNewerDisabled", kDisabled, 200, offerOf(2, 1), 200, Outcome::NoticeUnusable},
        AnswerRow{"ResultNoObject", kDisabled, 200,
                  [](const QString &) { return QByteArray("{\"code\":\"000000\",\"result\":[1]}"); }, 200,
                  Outcome::Nothing},
        AnswerRow{"FailureCodeAllowed", kAllowed, 200, nullptr, 200, Outcome::Nothing},
        AnswerRow{"FailureCodeDisabled", kDisabled, 200, nullptr, 200, Outcome::NoticeUnusable},
        AnswerRow{"EntryWithoutStatus", policy("{\"id\":4}"), 200, nullptr, 200, Outcome::NoticeUnusable},
        AnswerRow{"EntriesNotObjects", policy("0,\"x\""), 200, nullptr, 200, Outcome::Nothing},
        AnswerRow{"EmptyPolicy", policy(""), 200, nullptr, 200, Outcome::Nothing},
        AnswerRow{"PolicyNotJson", "<html>busy</html>", 200, nullptr, 200, Outcome::Nothing},
        // An error's body is no answer: the disabling entry of a 500 is never read, and an
        // offer inside a 503 is a failed query.
        AnswerRow{"PolicyHttpError", kDisabled, 500, nullptr, 200, Outcome::Nothing},
        AnswerRow{"UpdateHttpError", kDisabled, 200, offerOf(3, 2), 503, Outcome::NoticeUnusable}),
    [](const ::testing::TestParamInfo<AnswerRow> &info) { return std::string(info.param.name); });

TEST_F(MainWindowUpdateTest, RequestsCarryTheirPathsKeysAndSignature)
{
    // Adds a client version to the configuration the fixture wrote. It must show up in the device
    // report but not in the version number of the two queries.
    writeAppConfig(QJsonObject{{"urlprefix", base()}, {"checkUpdateUrl", base()}, {"software_key", kConfigKey},
                               {"version", "9.8.7.6"}});
    answerPolicy(Server::ok(kAllowed, "application/json"));
    answerUpdate(Server::ok("{\"code\":\"100001\"}", "application/json"));
    // Taken before the start so that the timestamp in the request can be enclosed between two
    // readings of the clock.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    startAndWaitForUpdateAnswer();
    // The device report is a request of its own and may arrive after the update answer, so it is
    // waited for separately.
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo(server, QStringLiteral("/api/report-device")).size() == 1; }, 10000));

    const QList<Server::Request> policies = requestsTo(server, QStringLiteral("/api/software-versions"));
    ASSERT_EQ(policies.size(), 1);
    EXPECT_EQ(policies[0].method, "GET");
    EXPECT_EQ(policies[0].target, QByteArray("/api/software-versions?softwareKey=") + kConfigKey + "&version=2");
    EXPECT_EQ(policies[0].header("Content-Type"), "application/json");

    const QList<Server::Request> updates = requestsTo(server, QStringLiteral("/api/software-updates/latest?"));
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0].header("Content-Type"), "application/json");
    const QUrlQuery query(QUrl(QString::fromUtf8(updates[0].target)));
    const auto items = query.queryItems();
    ASSERT_EQ(items.size(), 5);
    // The order is part of the request's shape, so it is compared as well as the names.
    const QStringList order{items[0].first, items[1].first, items[2].first, items[3].first, items[4].first};
    EXPECT_EQ(order, (QStringList{"timestamp", "uuid", "sign", "softwareKey", "ver"}));
    const QString timestamp = items[0].second;
    const QString uuid = items[1].second;
    EXPECT_GE(timestamp.toLongLong(), before);
    EXPECT_LE(timestamp.toLongLong(), QDateTime::currentSecsSinceEpoch());
    EXPECT_EQ(uuid, pubFunc::GetInstance()->getUUID());
    // Thirty-two lower-case hexadecimal digits with no dashes or braces.
    EXPECT_TRUE(QRegExp(QStringLiteral("[0-9a-f]{32}")).exactMatch(uuid));
    // The signature is the MD5 in hex of timestamp, key and uuid joined without separators: for
    // the time 1700000000 the hashed text starts "1700000000CONFIGKEY0000002" and ends with the
    // uuid.
    const QByteArray sign =
        QCryptographicHash::hash((timestamp + kConfigKey + uuid).toUtf8(), QCryptographicHash::Md5).toHex();
    EXPECT_EQ(items[2].second, QString::fromLatin1(sign));
    EXPECT_EQ(items[3].second, QString::fromLatin1(kConfigKey));
    EXPECT_EQ(items[4].second, QStringLiteral("2"));

    const Server::Request report = requestsTo(server, QStringLiteral("/api/report-device"))[0];
    EXPECT_EQ(report.method, "POST");
    EXPECT_EQ(report.header("Content-Type"), "application/json");
    const QJsonObject body = QJsonDocument::fromJson(report.body).object();
    // Parsing the body and writing it again gives the same bytes only if it was sent in Qt's
    // indented form.
    EXPECT_EQ(QJsonDocument(body).toJson(QJsonDocument::Indented), report.body);   // indented form
    // keys() returns the names in sorted order, so this list has to be kept sorted when a field is
    // added.
    EXPECT_EQ(body.keys(), (QStringList{"brand", "clientVersion", "cpuId", "cpuMode", "deviceName", "diskSerial",
                                        "diskStorage", "ipAddress", "mac", "memoryMode", "softwareKey", "system",
                                        "systemUser", "title", "uuid"}));
    // The values have to be JSON strings throughout, including those that describe amounts, such
    // as the memory.
    for (const QString &key : body.keys())
        EXPECT_TRUE(body.value(key).isString()) << key.toStdString();
    EXPECT_EQ(body.value("brand").toString(), QStringLiteral("apple mac."));
    EXPECT_EQ(body.value("clientVersion").toString(), QStringLiteral("9.8.7.6"));
    EXPECT_EQ(body.value("diskStorage").toString(), QStringLiteral("--"));
    EXPECT_EQ(body.value("softwareKey").toString(), QString::fromLatin1(kConfigKey));
    EXPECT_TRUE(body.value("system").toString().startsWith(QStringLiteral("macOS ")));
    EXPECT_EQ(body.value("systemUser").toString(), QString::fromUtf8(qgetenv("USER")));
    EXPECT_EQ(body.value("title").toString(), QStringLiteral("网银客户端"));
    // The report and the update query identify the device by the same uuid.
    EXPECT_EQ(body.value("uuid").toString(), uuid);
    EXPECT_EQ(body.value("memoryMode").toString(), pubFunc::GetInstance()->GetSysMemory());

    // The start-up tasks ran in their order; the application key never reached the log.
    const QString text = log.text();
    // Positions in the log stand for the order in which the start-up tasks began.
    const int policyLine = text.indexOf(QStringLiteral("检查版本的禁用 start"));
    const int pluginLine = text.indexOf(QStringLiteral("启动密码控件进程 start"));
    const int reportLine = text.indexOf(QStringLiteral("上报设备 start"));
    EXPECT_LT(text.indexOf(QStringLiteral("更新浏览器相关配置文件 start")), policyLine);
    EXPECT_LT(policyLine, pluginLine);
    EXPECT_LT(pluginLine, reportLine);
    EXPECT_TRUE(text.contains(QStringLiteral("password-input plug-in not configured")));
    EXPECT_FALSE(text.contains(QLatin1String(kConfigKey)));
}

TEST_F(MainWindowUpdateTest, WithoutConfigJsonTheBuildsServiceAndKeyAreUsed)
{
    // Removes what SetUp() wrote, which leaves the build settings as the one source of addresses
    // and key.
    QFile::remove(DataPaths::appConfigFile());
    // The default service is shared, so requests counted up to here belong to earlier tests and
    // are skipped below.
    const int before = g_defaultService->requestCount();
    view.reset(new EBankViewImpl(&context));
    // Three requests make a complete start: the policy query, the update query and the device
    // report.
    ASSERT_TRUE(testsupport::waitUntil([&] { return g_defaultService->requestCount() >= before + 3; }, 10000));
    QList<Server::Request> mine = g_defaultService->requests().mid(before);
    QStringList targets;
    // Cuts the query off, since the timestamp and signature in it change from run to run.
    for (const Server::Request &r : mine)
        targets << QString::fromUtf8(r.target).section(QLatin1Char('?'), 0, 0);
    // The device report may overtake the queries, so the paths are compared sorted and not in
    // order of arrival.
    targets.sort();
    EXPECT_EQ(targets, (QStringList{"/default/report-device", "/default/software-updates/latest",
                                    "/default/software-versions"}));
    for (const Server::Request &r : mine) {
        if (r.target.startsWith("/default/software-versions")) {
            EXPECT_EQ(r.target, QByteArray("/default/software-versions?softwareKey=") + kBuildKey + "&version=2");
        }
        if (r.method == "POST") {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            EXPECT_EQ(body.value("clientVersion").toString(), QStringLiteral("1.0.0.0"));
            EXPECT_EQ(body.value("softwareKey").toString(), QString::fromLatin1(kBuildKey));
        }
    }
}

TEST_F(MainWindowUpdateTest, ASilentServerEndsAfterTheTimeLimit)
{
    Server::Response silent;
    // The server takes the request and then sends nothing, not even headers, so just the client's
    // own time limit can end it.
    silent.delivery = Server::Delivery::StallBeforeHeaders;
    answerPolicy(silent);
    answerUpdate(Server::ok(offerAnswer(3, 2, 1, link("late.pkg")), "application/json"));
    view.reset(new EBankViewImpl(&context));
    // The policy query gives up after 1.5 s; the version stays allowed and the offer follows.
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->updateOffer() != nullptr; }, 10000));
    // The query that ran out of time was handled as an empty answer, which is why the update query
    // still followed.
    EXPECT_TRUE(log.text().contains(QStringLiteral("根对象为空！")));
}

TEST_F(MainWindowUpdateTest, AutoCheckOffLeavesTheUpdateToTheSettingsDialog)
{
    // Writes the profile file directly, before the window exists, as if an earlier run had stored
    // the choice.
    QSettings profile(DataPaths::settingsFile(), QSettings::IniFormat);
    profile.setValue(QStringLiteral("General/VersionName"), QStringLiteral("1.0.0.0"));
    profile.setValue(QStringLiteral("General/autoCheckUpdate"), QStringLiteral("0"));
    // Forces the values onto the disk, where the window's start reads them.
    profile.sync();
    answerPolicy(Server::ok(kAllowed, "application/json"));
    answerUpdate(Server::ok(offerAnswer(3, 2, 1, link("asked.pkg")), "application/json"));
    view.reset(new EBankViewImpl(&context));
    // The update query would be sent from the handler that logs this text, so waiting for it is
    // needed before its absence means something.
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.text().contains(QStringLiteral("获取版本禁用全部响应")); }, 10000));
    // Time enough for an unwanted query to reach the server.
    QTest::qWait(300);
    EXPECT_TRUE(requestsTo(server, QStringLiteral("/api/software-updates")).isEmpty());

    view->on_settingButton_clicked();
    emit context.settingsDialog.startUpdate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->updateOffer() != nullptr; }, 10000));
    // Exactly one query: the one asked for, with none from start-up and no double connection.
    EXPECT_EQ(requestsTo(server, QStringLiteral("/api/software-updates")).size(), 1);
}

TEST_F(MainWindowUpdateTest, OfferButtonsDownloadOrDismiss)
{
    // Large enough to be compared byte for byte with the saved file below.
    const QByteArray package(50000, 'k');
    server.setResponse(QStringLiteral("/pkg/client-3.0.pkg"), Server::ok(package));
    answerPolicy(Server::ok(kAllowed, "application/json"));
    answerUpdate(Server::ok(offerAnswer(3, 2, 1, link("client-3.0.pkg")), "application/json"));
    startAndWaitForUpdateAnswer();
    // A QPointer, so the test can see the dismissed offer being destroyed without touching a dead
    // object.
    QPointer<UpdateTips> offer = view->updateOffer();
    ASSERT_TRUE(offer);

    QTest::mouseClick(offer->findChild<QPushButton *>(QStringLiteral("buttonCancel")), Qt::LeftButton);
    // The offer is deleted later, not inside its own click, so the event loop has to run first.
    ASSERT_TRUE(testsupport::waitUntil([&] { return offer.isNull(); }, 10000));   // dismissed and destroyed
    EXPECT_EQ(view->updateOffer(), nullptr);
    EXPECT_TRUE(view->isVisible());

    // A second query opens a second offer; its update button downloads and opens the package,
    // then asks the window to close.
    view->queryVersionUpdate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->updateOffer() != nullptr; }, 10000));
    QTest::mouseClick(view->updateOffer()->findChild<QPushButton *>(QStringLiteral("buttonSure")), Qt::LeftButton);
    // The click creates the window before it returns, so no waiting is needed here; the download
    // itself goes on in the background.
    ASSERT_NE(view->updateDownloadWindow(), nullptr);
    EXPECT_EQ(view->updateDownloadWindow()->parentWidget(), view.get());
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() == 1; }, 10000));
    // The saved file takes its name from the last part of the link.
    const QString path = DataPaths::updateFolder() + QStringLiteral("client-3.0.pkg");
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(path));
    EXPECT_EQ(testsupport::fileContent(path), package);
    EXPECT_EQ(questions.asked, 1);
    // The download window, done, went before the question and stays gone after "no".
    EXPECT_EQ(questions.askedUnderAStayOnTopWindow, 0);
    EXPECT_FALSE(view->updateDownloadWindow()->isVisible());
}

TEST_F(MainWindowUpdateTest, UnusableNoticeOpensTheDownloadPageOrCloses)
{
    answerPolicy(Server::ok(kDisabled, "application/json"));
    answerUpdate(Server::ok("{\"code\":\"1\"}", "application/json"));
    startAndWaitForUpdateAnswer();
    VersionDisabled *notice = view->versionDisabledNotice();
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(notice->isVisible());
    QTest::mouseClick(notice->findChild<QPushButton *>(QStringLiteral("buttonCancel")), Qt::LeftButton);
    // The question was asked and declined within the click, so its count is final here.
    EXPECT_EQ(questions.asked, 1);
    EXPECT_TRUE(opened.isEmpty());
    // Out of the way of the question, and back when the user stays: this version stays unusable.
    EXPECT_EQ(questions.askedUnderAStayOnTopWindow, 0);
    // The notice returns on a later turn of the event loop, not inside the click that hid it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return notice->isVisible(); }, 10000));
    // Works on the same notice object as before, which shows that it was hidden and not replaced.
    QTest::mouseClick(notice->findChild<QPushButton *>(QStringLiteral("buttonSure")), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(QString::fromLatin1(kDownloadPage)));
    // Opening the page is followed by the quit question as well, so this is the second one.
    EXPECT_EQ(questions.asked, 2);
    EXPECT_EQ(questions.askedUnderAStayOnTopWindow, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return notice->isVisible(); }, 10000));
}

// This version disabled, the package name offered and served as package: the notice comes up
// and its download button is clicked.
class MustUpgradeTest : public MainWindowUpdateTest
{
protected:
    // Hands the notice back through a parameter because ASSERT macros need a function that returns
    // void. Callers wrap it so that a failure in here ends their test.
    void downloadFromTheNotice(const QString &name, const Server::Response &package, VersionDisabled *&notice)
    {
        answerPolicy(Server::ok(kDisabled, "application/json"));
        answerUpdate(Server::ok(offerAnswer(3, 2, 1, link(name)), "application/json"));
        server.setResponse(QStringLiteral("/pkg/") + name, package);
        startAndWaitForUpdateAnswer();
        notice = view->versionDisabledNotice();
        ASSERT_NE(notice, nullptr);
        QTest::mouseClick(notice->findChild<QPushButton *>(QStringLiteral("buttonSure")), Qt::LeftButton);
    }
};

TEST_F(MustUpgradeTest, NoticeStartsThePackageDownloadAndComesBackWhenTheUserStays)
{
    VersionDisabled *notice = nullptr;
    ASSERT_NO_FATAL_FAILURE(downloadFromTheNotice(QStringLiteral("client-3.1.pkg"), Server::ok("package"), notice));
    ASSERT_NE(view->updateDownloadWindow(), nullptr);
    // Hidden while the package is downloading, so that it does not cover the download window.
    EXPECT_FALSE(notice->isVisible());
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() == 1; }, 10000));
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(DataPaths::updateFolder() + QStringLiteral("client-3.1.pkg")));
    // The package opened, the window asks to quit with the notice out of the way; the user
    // stays, and this version stays unusable: the notice is back.
    EXPECT_EQ(questions.asked, 1);
    EXPECT_EQ(questions.askedUnderAStayOnTopWindow, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return notice->isVisible(); }, 10000));
}

// A failed download leaves this version unusable: once its box is answered the notice is back.
TEST_F(MustUpgradeTest, AFailedDownloadBringsTheNoticeBack)
{
    VersionDisabled *notice = nullptr;
    // The update answer is good and only the package itself is missing, so the download starts and
    // then fails.
    ASSERT_NO_FATAL_FAILURE(downloadFromTheNotice(QStringLiteral("client-3.2.pkg"), Server::status(404, "gone"), notice));
    // The failure box does not go through the replaced question provider, so it is looked for
    // among the application's top-level windows. It gives null while none is visible.
    const auto failureBox = []() -> QMessageBox * {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                return box;
        }
        return nullptr;
    };
    ASSERT_TRUE(testsupport::waitUntil([&] { return failureBox() != nullptr; }, 10000));
    EXPECT_FALSE(notice->isVisible());
    // Closing the box answers it, and the failure handler shows the notice before this call
    // returns.
    failureBox()->close();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(opened.isEmpty());
    // A failed download leaves nothing to install, so the client must not ask to quit.
    EXPECT_EQ(questions.asked, 0);
}

struct TokenCase
{
    const char *name;
    int status;
    QByteArray body;
    const char *stored;   // the AuthToken afterwards
};

class DeviceReportToken : public MainWindowUpdateTest, public ::testing::WithParamInterface<TokenCase>
{
};

TEST_P(DeviceReportToken, StoredOwnerOnlyAndNeverLogged)
{
    const TokenCase c = GetParam();
    QSettings profile(DataPaths::settingsFile(), QSettings::IniFormat);
    // An earlier token in the profile makes a difference visible: an answer that clears the token
    // and one that leaves it alone would otherwise look the same.
    profile.setValue(QStringLiteral("General/AuthToken"), QStringLiteral("earlier-token"));
    // Written to the disk before the window starts and reads the file.
    profile.sync();
    server.setResponse(QStringLiteral("/api/report-device"),
                       c.status == 200 ? Server::ok(c.body, "application/json") : Server::status(c.status, c.body));
    view.reset(new EBankViewImpl(&context));
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.text().contains(QStringLiteral("上报设备请求响应:")); }, 10000));
    // The response line may be logged before the token is stored, so the handler gets a moment to
    // finish.
    QTest::qWait(50);
    EXPECT_EQ(Config::GetInstance()->getItem(QStringLiteral("AuthToken")), QString::fromLatin1(c.stored));
    // Checked for every row, including the one whose whole body is the token and is not JSON.
    EXPECT_FALSE(log.text().contains(QStringLiteral("tok-3f9a7c")));
    if (c.status == 200) {
        // The file holds the token, so once an answer has been stored the group and others may
        // neither read nor write it.
        const QFile::Permissions permissions = QFile::permissions(DataPaths::settingsFile());
        EXPECT_TRUE(permissions.testFlag(QFile::ReadOwner));
        EXPECT_FALSE(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
    }
}

// A successful answer replaces the stored token even when it brings none, which leaves it empty.
// An HTTP error is no answer, so the earlier token stays although the body contains a new one.
INSTANTIATE_TEST_SUITE_P(
    Answers, DeviceReportToken,
    ::testing::Values(TokenCase{"Token", 200, "{\"result\":{\"token\":\"tok-3f9a7c\"}}", "tok-3f9a7c"},
                      TokenCase{"NoToken", 200, "{\"result\":{}}", ""},
                      TokenCase{"NotJson", 200, "tok-3f9a7c", ""},
                      TokenCase{"ErrorWithBody", 500, "{\"result\":{\"token\":\"tok-3f9a7c\"}}", "earlier-token"}),
    [](const ::testing::TestParamInfo<TokenCase> &info) { return std::string(info.param.name); });

}  // namespace

#include "ebankviewimpl_update_test.moc"
