// Page calls end to end: a page of the real main window, built by the real application
// context, calls hvClient and magic; the calls cross the page bridge, the context, the window
// and its dispatcher, and the page reports what its promises did to the loopback server that
// served it (on the one trusted loopback origin here).
#include "apps/ebank/bridge/page_bridge.h"
#include "apps/ebank/ebank_ui/context/browsercontextimpl.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/test_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The shipped settings on loopback, with the loopback address trusted.
class TrustedLoopbackSettings : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::trustLoopbackPages());
        // Before the engine makes its profile, so every page gets hvClient and magic.
        InstallPageBridge();
    }
};
::testing::Environment *const g_settings = ::testing::AddGlobalTestEnvironment(new TrustedLoopbackSettings);

// What the page reported: the "what" values of its requests to /report.
QStringList reports(const testsupport::LoopbackHttpServer &server)
{
    QStringList found;
    for (const auto &request : server.requests()) {
        const QUrl url(QString::fromUtf8(request.target));
        if (url.path() == QLatin1String("/report"))
            found << QUrlQuery(url).queryItemValue(QStringLiteral("what"), QUrl::FullyDecoded);
    }
    return found;
}

}  // namespace

TEST(PageCalls, PromisesResolveWithTheReplyOrStayPending)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.filePath(QStringLiteral("present.txt"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    testsupport::LoopbackHttpServer server(testsupport::trustedLoopbackPort());
    ASSERT_TRUE(server.isListening());
    const QByteArray script =
        "function report(what) { new Image().src = '/report?what=' + encodeURIComponent(what); }\n"
        "hvClient.pageInited().then(function () { report('pageInited resolved'); });\n"
        "hvClient.login().then(function (v) { report('login ' + typeof v); });\n"
        "magic.checkFileExists('" + existing.toUtf8() + "').then(function (v) { report('exists ' + v); });\n"
        "magic.checkFileExists('" + dir.filePath(QStringLiteral("absent")).toUtf8() +
        "').then(function (v) { report('absent ' + v); });\n"
        "hvClient.getProxy().then(function (v) { report('getProxy ' + typeof v); });\n"
        "report('sync ' + magic.openFileDir('" + existing.toUtf8() + "'));\n";
    server.setResponse(QStringLiteral("/start"),
                       testsupport::LoopbackHttpServer::ok("<html><head><script>" + script +
                                                               "</script></head><body></body></html>",
                                                           "text/html"));
    server.setDefaultResponse(testsupport::LoopbackHttpServer::ok("", "image/gif"));

    // The main window opens the address of the documents configuration first.
    const QString documents = testsupport::homeDir() + QStringLiteral("/Documents/Halvor/Kestrum");
    ASSERT_TRUE(QDir().mkpath(documents));
    QFile config(documents + QStringLiteral("/config_app"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("{\"address\": \"" + server.url(QStringLiteral("/start")).toEncoded() + "\"}");
    config.close();

    std::unique_ptr<BrowserContextImpl> context(new BrowserContextImpl);
    ASSERT_NE(context->InitEBankView(std::wstring()), nullptr);

    const QStringList expected{QStringLiteral("login undefined"), QStringLiteral("exists true"),
                               QStringLiteral("absent false"), QStringLiteral("getProxy undefined"),
                               QStringLiteral("sync true")};
    const bool arrived = QTest::qWaitFor(
        [&] {
            const QStringList seen = reports(server);
            for (const QString &one : expected) {
                if (!seen.contains(one))
                    return false;
            }
            return true;
        },
        30000);
    EXPECT_TRUE(arrived) << reports(server).join(QLatin1String(" | ")).toStdString();

    // The main window answers "pageInited" itself, without a reply: its promise stays pending.
    QTest::qWait(500);
    EXPECT_FALSE(reports(server).contains(QStringLiteral("pageInited resolved")));
    context.reset();
}
