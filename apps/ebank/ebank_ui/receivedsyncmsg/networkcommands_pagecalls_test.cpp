// The network commands as a page meets them: a page of the real main window calls a command
// that waits for ping, and another that answers at once; and it sets the proxy that the
// engine then uses for its own requests. Every address is on 127.0.0.1; ping is a stub.
#include "apps/ebank/bridge/page_bridge.h"
#include "apps/ebank/ebank_ui/context/browsercontextimpl.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/test_environment.h"
#include "testsupport/test_files.h"

#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// A ping that answers 10.0.9.1 fastest, but only after three seconds; the others at once.
const QByteArray kSlowPing =
    "#!/bin/sh\n"
    "for a in \"$@\"; do target=$a; done\n"
    "time=5.0\n"
    "if [ \"$target\" = 10.0.9.1 ]; then sleep 3; time=1.0; fi\n"
    "echo \"64 bytes from $target: icmp_seq=1 ttl=64 time=$time ms\"\n";

class PageEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_tools.isValid());
        const QString ping = m_tools.filePath(QStringLiteral("ping"));
        testsupport::writeFile(ping, kSlowPing);
        QFile::setPermissions(ping, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ::setenv("PATH", QByteArray(QFile::encodeName(m_tools.path()) + ':' + qgetenv("PATH")).constData(), 1);
        ASSERT_TRUE(testsupport::trustLoopbackPages());
        InstallPageBridge();
    }

private:
    QTemporaryDir m_tools;
};
::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new PageEnvironment);

// The "what" values of the page's requests to /report, in arrival order.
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

TEST(NetworkCommandPages, AWaitingCommandHoldsUpNoOtherAndTheProxyReachesTheEngine)
{
    testsupport::LoopbackHttpServer server;
    testsupport::LoopbackHttpServer proxy;
    ASSERT_TRUE(server.isListening() && proxy.isListening());
    proxy.setDefaultResponse(testsupport::LoopbackHttpServer::ok("proxied", "text/plain"));
    const QByteArray script =
        "function report(what) { new Image().src = '/report?what=' + encodeURIComponent(what); }\n"
        "hvClient.updateOptimalIp('10.0.9.1', '10.0.9.2', '10.0.9.3').then(function (v) {\n"
        "  report('optimal ' + v);\n"
        "  hvClient.setProxy(true, '127.0.0.1:" + QByteArray::number(proxy.port()) + "').then(function (v) {\n"
        "    var probe = new Image();\n"
        "    probe.onload = probe.onerror = function () { report('probe done'); };\n"
        "    probe.src = 'http://proxied.dorvan.test/probe.gif';\n"
        "  });\n"
        "});\n"
        "hvClient.queryProxy().then(function (v) { report('proxy ' + v); });\n";
    server.setResponse(QStringLiteral("/start"),
                       testsupport::LoopbackHttpServer::ok("<html><head><script>" + script +
                                                               "</script></head><body></body></html>",
                                                           "text/html"));
    server.setDefaultResponse(testsupport::LoopbackHttpServer::ok("", "image/gif"));
    testsupport::writeFile(testsupport::homeDir() + QStringLiteral("/Documents/Halvor/Kestrum/config_app"),
                           "{\"address\": \"" + server.url(QStringLiteral("/start")).toEncoded() + "\"}");

    std::unique_ptr<BrowserContextImpl> context(new BrowserContextImpl);
    ASSERT_NE(context->InitEBankView(std::wstring()), nullptr);

    const bool done = QTest::qWaitFor([&] { return reports(server).contains(QStringLiteral("probe done")); }, 60000);
    const QStringList seen = reports(server);
    EXPECT_TRUE(done) << seen.join(QLatin1String(" | ")).toStdString();
    // The quick command answered while ping still ran; the ping command answered afterwards.
    ASSERT_EQ(seen.size(), 3) << seen.join(QLatin1String(" | ")).toStdString();
    EXPECT_EQ(seen[0], QStringLiteral("proxy {\"enabled\":false,\"proxyString\":\"\"}"));
    EXPECT_EQ(seen[1], QStringLiteral("optimal 10.0.9.1"));

    // The engine sent the page's request for another host to the proxy set by the page.
    ASSERT_EQ(proxy.requestCount(), 1);
    EXPECT_EQ(proxy.requests()[0].target, QByteArray("http://proxied.dorvan.test/probe.gif"));

    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    context.reset();
}
