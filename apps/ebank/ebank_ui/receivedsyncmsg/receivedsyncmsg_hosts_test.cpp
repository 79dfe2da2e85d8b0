/*
 * Drives the host and address commands through a real dispatcher and compares the lists that a
 * page would receive. The surroundings are replaced where they can be: a loopback server delivers
 * the public-address page and a stub ping prints prepared times and records how it was run, while
 * name lookups and the host file are the machine's own. Commands that answer later are checked in
 * two ways: call gives the final answer, and callNow shows that nothing was answered on the spot.
 * Tests that shorten or lengthen a time limit do so on their own dispatcher, so the limit does not
 * carry over to the next test.
 */
#include "apps/ebank/ebank_ui/receivedsyncmsg/networkcommands_fixture_test.h"

#include "apps/ebank/ebank_ui/receivedsyncmsg/hostrules.h"
#include "apps/ebank/services/config/config.h"
#include "apps/ebank/services/pubfunc/pubfunc.h"
#include "testsupport/log_capture.h"
#include "testsupport/test_environment.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using nettest::Dispatcher;
using nettest::StubTools;

namespace {

QVariantList one(const QString &text)
{
    return QVariantList{text};
}

// A public-address page in the layout the client reads: the address after "=" in the
// fourteenth "<br/>" piece.
QByteArray publicAddressPage(const QByteArray &address)
{
    // The loop writes thirteen pieces that end in "<br/>", numbered 1 to 13, so the address line
    // added after it is the fourteenth. The opening tags belong to the first piece and do not
    // shift the count.
    QByteArray page = "<html><body>\n";
    for (int i = 1; i < 14; ++i)
        page += "line " + QByteArray::number(i) + " <br/>\n";
    page += "your address = " + address + " <br/>\nend</body></html>\n";
    return page;
}

}  // namespace

TEST(HostCommands, OptimalAddressFromTheSettings)
{
    Dispatcher d;
    // With nothing stored the command still answers one element, the empty text, and not an empty
    // list.
    EXPECT_EQ(d.call("getOptimalIpFromConfig"), one(QString()));
    // The key has to be spelled exactly as in the handler, which reads this same text.
    Config::GetInstance()->setItem(QStringLiteral("optinalIp"), QStringLiteral("10.9.8.7"));
    EXPECT_EQ(d.call("getOptimalIpFromConfig"), one(QStringLiteral("10.9.8.7")));
}

TEST(HostCommands, NameLookupsAnswerLater)
{
    Dispatcher d;
    for (const char *command : {"resolveHostName", "getHostIP"}) {
        // The context keeps earlier replies. Without clearing them, the wait below would end at
        // once on the answer to the previous command.
        d.context.lateReplies.clear();
        // The lookup never holds up the call.
        EXPECT_TRUE(d.callNow(command, {QStringLiteral("127.0.0.1")}).empty()) << command;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !d.context.lateReplies.empty(); }, 15000));
        EXPECT_EQ(nettest::values(d.context.lateReplies.back()), one(QStringLiteral("127.0.0.1")));

        // A name with no address gives one element, the empty text.
        EXPECT_EQ(d.call(command, {QString()}), one(QString())) << command;
        // An empty label between two dots makes the name invalid, so this case fails whatever name
        // server the machine uses.
        EXPECT_EQ(d.call(command, {QStringLiteral("bad..name")}), one(QString())) << command;

        // Which address comes first for localhost depends on the machine, so both loopback forms
        // are accepted. value(0) gives an invalid variant, not a crash, if the list should be
        // empty.
        const QString localhost = d.call(command, {QStringLiteral("localhost")}).value(0).toString();
        EXPECT_TRUE(localhost == QLatin1String("127.0.0.1") || localhost == QLatin1String("::1")) << localhost.toStdString();
    }
}

TEST(HostCommands, CheckHostSearchesTheSystemHostFile)
{
    QFile hosts(QStringLiteral("/etc/hosts"));
    // The command reads the machine's own host file, so the expected hit exists only where that
    // file mentions localhost; elsewhere the test is skipped, not failed.
    if (!hosts.open(QIODevice::ReadOnly) || !hosts.readAll().contains("localhost"))
        GTEST_SKIP() << "this machine's host file names no localhost";
    Dispatcher d;
    const QString found = QStringLiteral("{\n    \"ip\": \"127.0.0.1\",\n    \"sec_level\": 0,\n    \"success\": 1,\n"
                                         "    \"url\": \"localhost\"\n}\n");
    EXPECT_EQ(d.call("checkHost", {QStringLiteral("localhost")}), one(found));
    // The name starts with localhost in other letters, so a search content with part of the name
    // would wrongly report a hit. A miss carries no "ip" or "url" member, only "sec_level" 1 and
    // "success" 0.
    EXPECT_EQ(d.call("checkHost", {QStringLiteral("LOCALHOST-not-there")}),
              one(QStringLiteral("{\n    \"sec_level\": 1,\n    \"success\": 0\n}\n")));
}

TEST(HostCommands, AddressesOfTheMachineAndThePublicPage)
{
    Dispatcher d;
    pubFunc *pub = pubFunc::GetInstance();
    // Asked from the same object that the handler uses, because the local address and the MAC
    // differ from machine to machine; only the public address is fixed by the test.
    const QString localIp = pub->GetIPAddressPlus(), mac = pub->GetMacAddressPlus();
    auto &server = nettest::server();

    server.setResponse(QStringLiteral("/"), testsupport::LoopbackHttpServer::ok(publicAddressPage("203.0.113.7"), "text/html"));
    // The server is shared between tests, so the count is compared with its value before the call
    // and not with zero.
    const int before = server.requestCount();
    EXPECT_EQ(d.call("checkHostAddressSync"), one(hostrules::addressResult(localIp, mac, QStringLiteral("203.0.113.7"))));
    // Fetched whatever the local addresses are.
    EXPECT_EQ(server.requestCount(), before + 1);

    // A page of another layout, a failed fetch and one that outlives its time limit all give
    // no public address.
    server.setResponse(QStringLiteral("/"), testsupport::LoopbackHttpServer::ok("203.0.113.7", "text/plain"));
    EXPECT_EQ(d.call("checkHostAddressSync"), one(hostrules::addressResult(localIp, mac, QString())));
    // The body is a valid page, so the empty address shows that the error status alone keeps it
    // from being read.
    server.setResponse(QStringLiteral("/"), testsupport::LoopbackHttpServer::status(500, publicAddressPage("203.0.113.7")));
    EXPECT_EQ(d.call("checkHostAddressSync"), one(hostrules::addressResult(localIp, mac, QString())));
    testsupport::LoopbackHttpServer::Response stall;
    stall.delivery = testsupport::LoopbackHttpServer::Delivery::StallBeforeHeaders;
    server.setResponse(QStringLiteral("/"), stall);
    receivedSyncMsg::WaitLimits limits;
    // The limit of 300 ms makes the handler abort the stalled fetch, well inside the 10000 ms that
    // the call is given. It is set only for this last case, so the earlier fetches run under the
    // normal limit.
    limits.publicAddressMs = 300;
    d.dispatcher.setWaitLimits(limits);
    EXPECT_EQ(d.call("checkHostAddressSync", {}, 10000), one(hostrules::addressResult(localIp, mac, QString())));
}

TEST(HostCommands, TheFastestCandidateWinsAndEveryCandidateIsPingedInOrder)
{
    Dispatcher d;
    // The sums are 40.4 for the first address, 20.1 for the second, 40.4 for the third and fifth,
    // none for the fourth, 10000 for the sixth and 9999.5 for the seventh.
    StubTools::setPingReply(QStringLiteral("10.0.0.1"), StubTools::pingOutput({"10.1", "10.1", "10.1", "10.1"}));
    StubTools::setPingReply(QStringLiteral("10.0.0.2"), StubTools::pingOutput({"5.05", "5.05", "5", "5"}));
    StubTools::setPingReply(QStringLiteral("10.0.0.3"), StubTools::pingOutput({"20.2", "20.2"}));
    StubTools::setPingReply(QStringLiteral("10.0.0.4"), "Request timeout for icmp_seq 0\n");
    StubTools::setPingReply(QStringLiteral("10.0.0.5"), StubTools::pingOutput({"20.2", "20.2"}));
    StubTools::setPingReply(QStringLiteral("10.0.0.6"), StubTools::pingOutput({"5000", "5000"}));
    StubTools::setPingReply(QStringLiteral("10.0.0.7"), StubTools::pingOutput({"9999.5"}));

    struct Case {
        QStringList candidates;
        QString winner;
    };
    // In the first case 40.4 beats the starting 10000, 20.1 beats 40.4, and nothing after that is
    // below 20.1. In the last case 10000 does not beat the starting value but 9999.5 does, which
    // pins the limit from both sides.
    const Case cases[] = {
        {{"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5"}, "10.0.0.2"},
        // Equal sums: the earlier one stays.
        {{"10.0.0.4", "10.0.0.3", "10.0.0.5"}, "10.0.0.3"},
        {{"10.0.0.4", "10.0.0.4", "10.0.0.4"}, ""},   // nobody answers
        {{"10.0.0.6", "10.0.0.4", "10.0.0.6"}, ""},   // 10000 ms or more never wins
        {{"10.0.0.6", "10.0.0.7", "10.0.0.4"}, "10.0.0.7"},
    };
    for (const Case &c : cases) {
        // The stub's record grows with every run, so each case starts from an empty one.
        StubTools::clearRuns();
        QList<QVariant> args;
        QStringList expectedRuns;
        for (const QString &candidate : c.candidates) {
            args << candidate;
            expectedRuns << QStringLiteral("ping [-c 4] [%1]").arg(candidate);
        }
        EXPECT_EQ(d.call("updateOptimalIp", args), one(c.winner)) << c.candidates.join(' ').toStdString();
        // Compares the whole record, so it fails on a skipped candidate, on pings out of order,
        // and on a repeated address that is pinged only once.
        EXPECT_EQ(StubTools::runs(), expectedRuns);
    }
    // Nothing is stored.
    EXPECT_NE(Config::GetInstance()->getItem(QStringLiteral("optinalIp")), QStringLiteral("10.0.0.2"));
}

TEST(HostCommands, CandidatesReachPingAsPlainArgumentsOnly)
{
    Dispatcher d;
    const QString marker = testsupport::homeDir() + QStringLiteral("/ran-by-ping-candidate");
    // arg() replaces all three %1, so the marker would be created through ";", through backticks
    // or through "$( )" if any shell read the text.
    const QString hostile = QStringLiteral("a;touch %1`touch %1`$(touch %1)").arg(marker);
    StubTools::setPingReply(QStringLiteral("10.0.0.2"), StubTools::pingOutput({"1.0"}));
    StubTools::clearRuns();
    // The hostile text does not start with "-", so it is pinged like any other name, but it has no
    // prepared reply and loses to the sum of 1.0. "-f", the empty text and "--help" are passed
    // over before a ping is started.
    EXPECT_EQ(d.call("updateOptimalIp", {hostile, QStringLiteral("-f"), QString(), QStringLiteral("--help"),
                                         QStringLiteral("10.0.0.2")}),
              one(QStringLiteral("10.0.0.2")));
    // Options and empty candidates never reach ping.
    EXPECT_EQ(StubTools::runs(),
              QStringList({QStringLiteral("ping [-c 4] [%1]").arg(hostile), QStringLiteral("ping [-c 4] [10.0.0.2]")}));
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(HostCommands, APingThatOutlivesItsLimitIsEndedAndItsRepliesSoFarCount)
{
    Dispatcher d;
    receivedSyncMsg::WaitLimits limits;
    // Two of the three pings run into this limit, about 3 seconds together, which leaves ample
    // room within the 15000 ms given to the call.
    limits.pingMs = 1500;
    d.dispatcher.setWaitLimits(limits);
    StubTools::setPingReply(QStringLiteral("10.0.1.1"), StubTools::pingOutput({"1.5"}), 30);
    StubTools::setPingReply(QStringLiteral("10.0.1.2"), StubTools::pingOutput({"3", "3"}));
    // Well before the slow stub would end by itself.
    EXPECT_EQ(d.call("updateOptimalIp", {QStringLiteral("10.0.1.1"), QStringLiteral("10.0.1.2"),
                                         QStringLiteral("10.0.1.1")}, 15000),
              one(QStringLiteral("10.0.1.1")));
}

TEST(HostCommands, WithoutPingEveryCandidateIsSilent)
{
    Dispatcher d;
    // Stands outside the inner block so that it captures the warnings during the call and can
    // still be read after the tools are back on the path.
    testsupport::LogCapture log;
    {
        // Works for the life of the object, so the inner block restores the path before the log is
        // examined.
        nettest::NoToolsOnPath noTools;
        EXPECT_EQ(d.call("updateOptimalIp", {QStringLiteral("10.0.0.2"), QStringLiteral("10.0.0.3"),
                                             QStringLiteral("10.0.0.5")}),
                  one(QString()));
    }
    EXPECT_TRUE(log.text().contains(QStringLiteral("Tool could not be started: ping"))) << log.text().toStdString();
}

TEST(HostCommands, ASlowPingHoldsUpNoOtherCommand)
{
    Dispatcher d;
    StubTools::setPingReply(QStringLiteral("10.0.2.1"), StubTools::pingOutput({"7.5"}), 3);
    StubTools::setPingReply(QStringLiteral("10.0.2.2"), StubTools::pingOutput({"9"}));
    receivedSyncMsg::WaitLimits limits;
    // Far above the delay of the slow stub, so that ping ends by itself and its time counts in
    // full.
    limits.pingMs = 30000;
    d.dispatcher.setWaitLimits(limits);

    // The ping call answers nothing now; the next command answers at once meanwhile.
    EXPECT_TRUE(d.callNow("updateOptimalIp", {QStringLiteral("10.0.2.1"), QStringLiteral("10.0.2.2"),
                                              QStringLiteral("10.0.2.2")})
                    .empty());
    // These commands answer directly and must do so while the first ping is still running; a ping
    // awaited on the main thread would hold them up.
    EXPECT_EQ(nettest::values(d.callNow("hasSysProxy")), one(QStringLiteral(":")));
    EXPECT_EQ(nettest::values(d.callNow("getOptimalIpFromConfig")).size(), 1);
    // Shows that the ping was indeed still running during the two calls above; otherwise they
    // would prove nothing.
    EXPECT_TRUE(d.context.lateReplies.empty());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.context.lateReplies.empty(); }, 15000));
    // The slow address wins with 7.5 against 9: the reply times that ping prints decide, not how
    // long the tool takes to finish.
    EXPECT_EQ(nettest::values(d.context.lateReplies[0]), one(QStringLiteral("10.0.2.1")));
}
