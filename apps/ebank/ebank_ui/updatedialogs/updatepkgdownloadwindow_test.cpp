// The update package window against a scripted loopback server in a fresh home: a complete
// package is put in place and opened, anything else leaves nothing behind and says so.
#include "apps/ebank/ebank_ui/updatedialogs/updatepkgdownloadwindow.h"

#include "apps/ebank/ebank_ui/mainwindow/urlopener.h"
#include "apps/ebank/services/config/datapaths.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/test_files.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QAbstractButton>
#include <QPushButton>
#include <QMessageBox>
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
    QTRY_COMPARE(opened.size(), 1);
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
    QTRY_VERIFY(!openBoxes().isEmpty());
    QMessageBox *box = openBoxes().first();
    EXPECT_EQ(box->text(), QString::fromUtf8(c.boxText));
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

    // The window goes once the box is answered.
    openBoxes().first()->close();
    QTRY_VERIFY(!window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdatePkgDownloadFailureTest,
    ::testing::Values(FailureCase{"CutShort", "/client-2.1.pkg", 0, false,
                                  "更新包下载失败，请检查网络连接后重试。（RemoteHostClosedError）", true},
                      FailureCase{"NotFound", "/client-2.1.pkg", 404, false,
                                  "更新包下载失败，请检查网络连接后重试。（ContentNotFoundError）", true},
                      FailureCase{"NotAPackage", "/client.zip", 200, false, "更新遇到问题！", false},
                      FailureCase{"NotHttps", "/client-2.1.pkg", 200, true, "更新遇到问题！", false},
                      FailureCase{"NoFileName", "/pkg/", 200, false, "打开失败！", false}),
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

TEST(UpdatePkgLinkTest, HttpsOrTheUpdateServiceOnly)
{
    const QUrl service(QStringLiteral("http://127.0.0.1:8080/upgrade/gmapi/api/v2/"));
    EXPECT_TRUE(UpdatePkgDownloadWindow::linkAllowed(QUrl(QStringLiteral("https://dl.test/a.pkg")), service));
    EXPECT_TRUE(UpdatePkgDownloadWindow::linkAllowed(QUrl(QStringLiteral("http://127.0.0.1:8080/a.pkg")), service));
    EXPECT_FALSE(UpdatePkgDownloadWindow::linkAllowed(QUrl(QStringLiteral("http://127.0.0.1:8081/a.pkg")), service));
    EXPECT_FALSE(UpdatePkgDownloadWindow::linkAllowed(QUrl(QStringLiteral("http://dl.test/a.pkg")), service));
    EXPECT_FALSE(UpdatePkgDownloadWindow::linkAllowed(QUrl(QStringLiteral("file:///tmp/a.pkg")), service));
    EXPECT_FALSE(UpdatePkgDownloadWindow::linkAllowed(QUrl(), service));
}

}  // namespace
