// The update package window against a scripted loopback server in a fresh home: a complete
// package is put in place and opened, anything else leaves nothing behind and says so.
#include "apps/ebank/ebank_ui/updatedialogs/updatepkgdownloadwindow.h"

#include "apps/ebank/ebank_ui/mainwindow/urlopener.h"
#include "apps/ebank/services/config/datapaths.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/test_files.h"
#include "testsupport/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QAbstractButton>
#include <QPushButton>
#include <QMessageBox>
#include <QNetworkReply>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Server = testsupport::LoopbackHttpServer;

QList<QMessageBox *> openBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            boxes << box;
    }
    return boxes;
}

class UpdatePkgDownloadWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_previousHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_home.path()));
        m_previousOpener = ebank_ui::SetUrlOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
        mainWindow.show();
    }
    void TearDown() override
    {
        for (QMessageBox *box : openBoxes())
            box->close();
        window.reset();
        ebank_ui::SetUrlOpener(m_previousOpener);
        qputenv("HOME", m_previousHome);
    }

    UpdatePkgDownloadWindow &start(const QUrl &link, const QString &locale = QStringLiteral("gb"))
    {
        window.reset(new UpdatePkgDownloadWindow(&mainWindow, locale));
        window->setDownloadUrl(link.toString());
        window->setServiceUrl(server.url(QStringLiteral("/upgrade/gmapi/api/v2/")));
        window->setPackageHosts(packageHosts);
        window->setMaxBytes(maxBytes);
        window->setTimeoutMs(5000);
        window->show();
        window->download();
        return *window;
    }
    // Everything in the update folder, temporary files included.
    QStringList updateFolderEntries() const
    {
        return QDir(DataPaths::updateFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    Server server;
    QStringList packageHosts;
    qint64 maxBytes = qint64(1) << 30;
    QWidget mainWindow;
    std::unique_ptr<UpdatePkgDownloadWindow> window;
    QList<QUrl> opened;

private:
    QTemporaryDir m_home;
    QByteArray m_previousHome;
    ebank_ui::UrlOpener m_previousOpener;
};

TEST_F(UpdatePkgDownloadWindowTest, CompletePackageIsPutInPlaceOpenedAndTheClientCloses)
{
    const QByteArray package(300000, 'p');
    server.setResponse(QStringLiteral("/pkg/client-2.1.pkg"), Server::ok(package));
    start(server.url(QStringLiteral("/pkg/client-2.1.pkg")));
    // QTRY_* would only return from the test on a timeout, unseen by the test framework.
    ASSERT_TRUE(testsupport::waitUntil([this] { return !opened.isEmpty(); }, 10000));
    EXPECT_EQ(opened.size(), 1);
    const QString path = DataPaths::updateFolder() + QStringLiteral("client-2.1.pkg");
    EXPECT_EQ(opened.first(), QUrl::fromLocalFile(path));
    EXPECT_EQ(testsupport::fileContent(path), package);
    EXPECT_EQ(updateFolderEntries(), QStringList{QStringLiteral("client-2.1.pkg")});
    EXPECT_FALSE(mainWindow.isVisible());   // asked to close
    EXPECT_TRUE(openBoxes().isEmpty());
    const auto *bar = window->findChild<QProgressBar *>(QStringLiteral("progressBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), bar->maximum());
}

struct FailureCase
{
    const char *name;
    const char *path;        // on the loopback server
    int status;              // 0: the transfer is cut short
    bool otherOrigin;        // an http link that is not the update service's
    const char *boxText;     // what the box says; the window's line stays
    bool asks;               // a Yes/No box, Yes first, instead of one OK button
    QMessageBox::Icon icon;
};

class UpdatePkgDownloadFailureTest : public UpdatePkgDownloadWindowTest,
                                     public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(UpdatePkgDownloadFailureTest, NothingIsLeftBehindAndTheWindowSaysSo)
{
    const FailureCase c = GetParam();
    Server other;
    Server &host = c.otherOrigin ? other : server;
    Server::Response response = Server::ok(QByteArray(200000, 'x'));
    if (c.status == 0) {
        response.delivery = Server::Delivery::CutMidBody;
        response.bodyBytesSent = 100000;
    } else if (c.status != 200) {
        response = Server::status(c.status, "no such package");
    }
    host.setResponse(QString::fromLatin1(c.path), response);

    start(host.url(QString::fromLatin1(c.path)));
    ASSERT_TRUE(testsupport::waitUntil([] { return !openBoxes().isEmpty(); }, 10000));
    // Gone before its box comes up: it stays on top of everything and would cover the box.
    EXPECT_FALSE(window->isVisible());
    QMessageBox *box = openBoxes().first();
    EXPECT_EQ(box->text(), QString::fromUtf8(c.boxText));
    EXPECT_EQ(box->icon(), c.icon);
    EXPECT_EQ(box->standardButtons(),
              c.asks ? QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok);
    EXPECT_EQ(static_cast<QAbstractButton *>(box->defaultButton()), box->button(c.asks ? QMessageBox::Yes : QMessageBox::Ok));
    EXPECT_EQ(window->statusText(), QStringLiteral("正在为您下载..."));
    EXPECT_TRUE(updateFolderEntries().isEmpty()) << updateFolderEntries().join(',').toStdString();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(mainWindow.isVisible());
    if (c.otherOrigin) {
        EXPECT_EQ(other.requestCount(), 0);
    }

    // Answered, the box goes and the window does not come back.
    openBoxes().first()->close();
    EXPECT_TRUE(openBoxes().isEmpty());
    EXPECT_FALSE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdatePkgDownloadFailureTest,
    ::testing::Values(FailureCase{"CutShort", "/client-2.1.pkg", 0, false, "RemoteHostClosedError", true,
                                  QMessageBox::Critical},
                      FailureCase{"NotFound", "/client-2.1.pkg", 404, false, "ContentNotFoundError", true,
                                  QMessageBox::Critical},
                      FailureCase{"NotAPackage", "/client.zip", 200, false, "更新遇到问题！", false,
                                  QMessageBox::Information},
                      FailureCase{"NotHttps", "/client-2.1.pkg", 200, true, "更新遇到问题！", false,
                                  QMessageBox::Information},
                      FailureCase{"NoFileName", "/pkg/", 200, false, "打开失败！", false, QMessageBox::Warning}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

TEST_F(UpdatePkgDownloadWindowTest, TextsFollowTheLocale)
{
    struct
    {
        const char *locale;
        const char *downloading;
        const char *openFail;
    } cases[] = {
        {"en-US", "Downloading, please wait...", "Open Fail!"},
        {"zh-TW", "正在為您下載...", "打開失敗！"},
        {"en-us", "正在为您下载...", "打开失败！"},
    };
    for (const auto &c : cases) {
        UpdatePkgDownloadWindow fresh(&mainWindow, QString::fromUtf8(c.locale));
        EXPECT_EQ(fresh.statusText(), QString::fromUtf8(c.downloading)) << c.locale;
        fresh.setDownloadUrl(server.url(QStringLiteral("/")).toString());
        fresh.setServiceUrl(server.url());
        fresh.download();
        ASSERT_EQ(openBoxes().size(), 1);
        EXPECT_EQ(openBoxes().first()->text(), QString::fromUtf8(c.openFail)) << c.locale;
        EXPECT_EQ(fresh.statusText(), QString::fromUtf8(c.downloading)) << c.locale;
        for (QMessageBox *box : openBoxes())
            box->close();
    }
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(UpdatePkgLinkTest, TheUpdateServiceOrANamedHostOnly)
{
    const QUrl service(QStringLiteral("http://127.0.0.1:8080/upgrade/gmapi/api/v2/"));
    const QStringList hosts{QStringLiteral("dl.test"), QStringLiteral("http://127.0.0.1:9090")};
    const struct {
        const char *link;
        bool allowed;
    } cases[] = {
        {"http://127.0.0.1:8080/a.pkg", true},
        {"https://dl.test/a.pkg", true},
        {"https://DL.test:443/a.pkg", true},
        {"http://127.0.0.1:9090/x/a.pkg", true},
        {"https://other.test/a.pkg", false},
        {"https://dl.test.other.test/a.pkg", false},
        {"https://dl.test:8443/a.pkg", false},
        {"http://dl.test/a.pkg", false},
        {"https://127.0.0.1:8080/a.pkg", false},
        {"http://127.0.0.1:8081/a.pkg", false},
        {"file:///tmp/a.pkg", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UpdatePkgDownloadWindow::linkAllowed(QUrl(QString::fromLatin1(c.link)), service, hosts), c.allowed)
            << c.link;
    EXPECT_FALSE(UpdatePkgDownloadWindow::linkAllowed(QUrl(QStringLiteral("https://dl.test/a.pkg")), service, {}));
}

// Refused before a byte of it is kept: a package larger than the limit (announced or not), a
// link or a redirect to a host that is neither the update service nor named, a link that names
// no package. Nothing is left in the update folder, nothing is opened, nothing is asked of a
// foreign host.
TEST_F(UpdatePkgDownloadWindowTest, OversizedForeignOrNotAPackageIsRefusedAndLeavesNothing)
{
    Server foreign;
    maxBytes = 64 * 1024;
    Server::Response announced = Server::ok(QByteArray(10 * maxBytes, 'a'));
    announced.delivery = Server::Delivery::StallMidBody;   // the rest never comes
    announced.bodyBytesSent = 1000;
    Server::Response unannounced = Server::ok(QByteArray(maxBytes + 1, 'u'));
    unannounced.sendContentLength = false;
    server.setResponse(QStringLiteral("/announced.pkg"), announced);
    server.setResponse(QStringLiteral("/unannounced.pkg"), unannounced);
    server.setResponse(QStringLiteral("/away.pkg"), Server::redirect(302, foreign.url(QStringLiteral("/c.pkg")).toEncoded()));
    server.setResponse(QStringLiteral("/hop.pkg"), Server::redirect(302, server.url(QStringLiteral("/away.pkg")).toEncoded()));
    foreign.setResponse(QStringLiteral("/c.pkg"), Server::ok("foreign package"));
    const struct {
        const char *what;
        QUrl link;
    } cases[] = {
        {"announced larger than the limit", server.url(QStringLiteral("/announced.pkg"))},
        {"larger than the limit, unannounced", server.url(QStringLiteral("/unannounced.pkg"))},
        {"another origin", foreign.url(QStringLiteral("/c.pkg"))},
        {"an https host not named", QUrl(QStringLiteral("https://foreign.test/c.pkg"))},
        {"redirected to another origin", server.url(QStringLiteral("/away.pkg"))},
        {"redirected there on the second hop", server.url(QStringLiteral("/hop.pkg"))},
        {"not a package", server.url(QStringLiteral("/client.zip"))},
        {"a package name only in the query", server.url(QStringLiteral("/download?file=client.pkg"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        start(c.link);
        ASSERT_TRUE(testsupport::waitUntil([] { return !openBoxes().isEmpty(); }, 10000));
        EXPECT_EQ(openBoxes().first()->text(), QStringLiteral("更新遇到问题！"));
        EXPECT_EQ(window->statusText(), QStringLiteral("正在为您下载..."));
        EXPECT_TRUE(updateFolderEntries().isEmpty()) << updateFolderEntries().join(',').toStdString();
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_TRUE(mainWindow.isVisible());
        for (QMessageBox *box : openBoxes())
            box->close();
    }
    EXPECT_EQ(foreign.requestCount(), 0);
    for (const auto &request : server.requests())
        EXPECT_TRUE(request.target.endsWith(".pkg")) << request.target.toStdString();
}

// Redirects within the update service and to a named host are followed; a package exactly at
// the limit is taken, under the link's own name.
TEST_F(UpdatePkgDownloadWindowTest, RedirectsToTheServiceAndNamedHostsAreFollowed)
{
    Server named;
    packageHosts = QStringList{named.url().toString()};
    const QByteArray package(200000, 'p');
    maxBytes = package.size();
    server.setResponse(QStringLiteral("/pkg/client-2.1.pkg"),
                       Server::redirect(302, server.url(QStringLiteral("/mirror/next.pkg")).toEncoded()));
    server.setResponse(QStringLiteral("/mirror/next.pkg"), Server::redirect(301, named.url(QStringLiteral("/c.pkg")).toEncoded()));
    named.setResponse(QStringLiteral("/c.pkg"), Server::ok(package));
    start(server.url(QStringLiteral("/pkg/client-2.1.pkg")));
    ASSERT_TRUE(testsupport::waitUntil([this] { return !opened.isEmpty(); }, 10000));
    EXPECT_EQ(opened.size(), 1);
    const QString path = DataPaths::updateFolder() + QStringLiteral("client-2.1.pkg");
    EXPECT_EQ(opened.first(), QUrl::fromLocalFile(path));
    EXPECT_EQ(testsupport::fileContent(path), package);
    EXPECT_EQ(updateFolderEntries(), QStringList{QStringLiteral("client-2.1.pkg")});
    EXPECT_EQ(named.requestCount(), 1);
}

// The client's quit (the menu, or SIGTERM taking the same path) destroys its windows; a
// download under way ends with them and leaves no partial package, under its name or any other.
TEST_F(UpdatePkgDownloadWindowTest, QuitDuringTheDownloadLeavesNoPartialFile)
{
    Server::Response slow = Server::ok(QByteArray(400000, 'p'));
    slow.delivery = Server::Delivery::StallMidBody;
    slow.bodyBytesSent = 200000;
    server.setResponse(QStringLiteral("/client-2.1.pkg"), slow);
    start(server.url(QStringLiteral("/client-2.1.pkg")));
    // The answer's head has come; what follows it in the same sends is taken meanwhile.
    ASSERT_TRUE(testsupport::waitUntil([this] {
        const auto *reply = window->findChild<QNetworkReply *>();
        return reply && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    }, 10000));
    QTest::qWait(200);
    window.reset();
    EXPECT_TRUE(updateFolderEntries().isEmpty()) << updateFolderEntries().join(',').toStdString();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(openBoxes().isEmpty());
}

}  // namespace
