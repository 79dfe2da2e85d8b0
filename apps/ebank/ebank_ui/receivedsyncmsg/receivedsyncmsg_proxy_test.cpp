/*
 * Runs the proxy commands through the dispatcher and checks up to three results of a call: the
 * reply, the stored settings and Qt's process-wide application proxy. SystemProxy steers the other
 * side of setProxy's comparison, the system's own proxy, through environment variables. Stored
 * settings and the application proxy both outlive a command, so steps build on the values left by
 * the step before, and each test that enables a proxy ends with it disabled.
 */
#include "apps/ebank/ebank_ui/receivedsyncmsg/networkcommands_fixture_test.h"

#include "apps/ebank/services/config/config.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

using nettest::Dispatcher;

namespace {

// Sets the system's proxy variable for the scope, or removes it.
class SystemProxy
{
public:
    explicit SystemProxy(const char *value)
    {
        // All six spellings go first, so that a proxy configured on the machine running the tests
        // does not count as a system proxy.
        for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
            ::unsetenv(name);
        if (value)
            ::setenv("http_proxy", value, 1);
    }
    ~SystemProxy() { ::unsetenv("http_proxy"); }
};

// Reads the setting directly, so a check sees what setProxy wrote and not what queryProxy makes of
// it.
QString stored(const char *key)
{
    return Config::GetInstance()->getItem(QString::fromLatin1(key));
}

}  // namespace

TEST(ProxyCommands, FixedAnswersAndTheFirstRunQuery)
{
    Dispatcher d;
    EXPECT_EQ(d.call("hasSysProxy"), QVariantList{QStringLiteral(":")});
    EXPECT_EQ(d.call("getProxy"), QVariantList());
    // The first-run value "false" is not a number and reads as 0.
    EXPECT_EQ(stored("ProxyEnable"), QStringLiteral("false"));
    // QJsonObject keeps its keys sorted, so the compact text has one fixed form and can be
    // compared whole.
    EXPECT_EQ(d.call("queryProxy"), QVariantList{QStringLiteral("{\"enabled\":false,\"proxyString\":\"\"}")});
}

TEST(ProxyCommands, SetProxyStoresAppliesAndComparesWithTheSystem)
{
    Dispatcher d;
    {
        SystemProxy none(nullptr);
        // No system proxy: enabling disagrees with the system, disabling agrees.
        EXPECT_EQ(d.call("setProxy", {true, QStringLiteral("127.0.0.1:3128")}), QVariantList{false});
        EXPECT_EQ(stored("ProxyEnable"), QStringLiteral("1"));
        EXPECT_EQ(stored("Proxy"), QStringLiteral("127.0.0.1:3128"));
        const QNetworkProxy applied = QNetworkProxy::applicationProxy();
        EXPECT_EQ(applied.type(), QNetworkProxy::HttpProxy);
        EXPECT_EQ(applied.hostName(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(applied.port(), 3128);
        EXPECT_TRUE(applied.user().isEmpty() && applied.password().isEmpty());
        EXPECT_EQ(d.call("queryProxy"), QVariantList{QStringLiteral("{\"enabled\":true,\"proxyString\":\"127.0.0.1:3128\"}")});

        // The text is stored even when disabling, but it is not parsed for a proxy. No system
        // proxy gives a count of 0, which agrees with "disabled".
        EXPECT_EQ(d.call("setProxy", {false, QStringLiteral("any text:1")}), QVariantList{true});
        EXPECT_EQ(stored("ProxyEnable"), QStringLiteral("0"));
        EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
        EXPECT_EQ(d.call("queryProxy"), QVariantList{QStringLiteral("{\"enabled\":false,\"proxyString\":\"any text:1\"}")});
    }
    {
        SystemProxy some("http://127.0.0.1:8080");
        // The variable gives one real system proxy: 1 > 0 agrees with enabling, and 1 == 0 fails
        // for disabling on the next line.
        EXPECT_EQ(d.call("setProxy", {true, QStringLiteral("127.0.0.1:3128")}), QVariantList{true});
        EXPECT_EQ(d.call("setProxy", {false, QString()}), QVariantList{false});
    }
    SystemProxy none(nullptr);
    // Too few arguments: nothing stored or applied.
    EXPECT_EQ(d.call("setProxy", {true}), QVariantList{false});
    // The values of the preceding call are still there, so the short call ended before setProxy
    // read its arguments.
    EXPECT_EQ(stored("ProxyEnable"), QStringLiteral("0"));
    EXPECT_EQ(stored("Proxy"), QString());
}

TEST(ProxyCommands, ATextWithoutAUsablePortIsStoredButNotApplied)
{
    Dispatcher d;
    SystemProxy none(nullptr);
    // One text for each way to fail: no ":", port 0, not a number, above the 65535 a ushort holds,
    // and empty, which splits into a single part.
    for (const char *text : {"proxy.test", "proxy.test:0", "proxy.test:http", "proxy.test:70000", ""}) {
        // An old proxy is put in place first, so that NoProxy afterwards shows it was replaced and
        // not merely absent.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("old.test"), 1));
        EXPECT_EQ(d.call("setProxy", {true, QString::fromUtf8(text)}), QVariantList{false}) << text;
        EXPECT_EQ(stored("Proxy"), QString::fromUtf8(text));
        EXPECT_EQ(stored("ProxyEnable"), QStringLiteral("1"));
        EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy) << text;
    }
    // Only the part up to a second ":" is the port.
    d.call("setProxy", {true, QStringLiteral("127.0.0.1:3128:extra")});
    EXPECT_EQ(QNetworkProxy::applicationProxy().port(), 3128);
    d.call("setProxy", {false, QString()});
}

TEST(ProxyCommands, TheClientsOwnTransfersGoThroughTheProxy)
{
    Dispatcher d;
    SystemProxy none(nullptr);
    testsupport::LoopbackHttpServer proxy;
    ASSERT_TRUE(proxy.isListening());
    proxy.setDefaultResponse(testsupport::LoopbackHttpServer::ok("via proxy", "text/plain"));
    d.call("setProxy", {true, QStringLiteral("127.0.0.1:%1").arg(proxy.port())});

    // The proxy is asked for the whole address; the name is never looked up here.
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(QStringLiteral("http://proxied.dorvan.test/probe"))));
    // Waiting this way runs the event loop, which the reply needs in order to finish.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 10000));
    EXPECT_EQ(reply->readAll(), QByteArray("via proxy"));
    ASSERT_EQ(proxy.requestCount(), 1);
    // A request to a proxy carries the full address; one sent straight to the host would carry
    // just "/probe".
    EXPECT_EQ(proxy.requests()[0].target, QByteArray("http://proxied.dorvan.test/probe"));
    delete reply;

    // The setting must go before the loopback server does, or later transfers in this process
    // would be sent to a closed port.
    d.call("setProxy", {false, QString()});
    EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
}
