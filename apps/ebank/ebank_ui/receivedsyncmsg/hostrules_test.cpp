/*
 * Compares the host rules with exact expected texts, so key order, indentation and the final line
 * end are checked along with the values. The inputs are written out in the tests, so nothing
 * depends on the machine's own host file, addresses or network.
 */
#include "apps/ebank/ebank_ui/receivedsyncmsg/hostrules.h"

#include <gtest/gtest.h>

namespace {

// %1 takes the name looked for. The address is part of the fixed text, since it does not depend on
// the line where the name was found.
const QString kFound = QStringLiteral(
    "{\n"
    "    \"ip\": \"127.0.0.1\",\n"
    "    \"sec_level\": 0,\n"
    "    \"success\": 1,\n"
    "    \"url\": \"%1\"\n"
    "}\n");
const QString kNotFound = QStringLiteral(
    "{\n"
    "    \"sec_level\": 1,\n"
    "    \"success\": 0\n"
    "}\n");

}  // namespace

TEST(HostRules, HostFileFindsTheNameAnywhereCaseSensitively)
{
    // Each line serves a different row: a plain entry, a name that stands only in a comment, and a
    // name inside a longer one.
    const QString hosts = QStringLiteral(
        "127.0.0.1\tlocalhost\n"
        "# 10.1.1.1 ebank.dorvan.test (old entry)\n"
        "10.2.2.2 www.cdn.dorvan.test\n");
    struct Case {
        const char *name;
        bool found;
    };
    const Case cases[] = {
        {"localhost", true},
        {"ebank.dorvan.test", true},   // only in a comment
        {"cdn.dorvan.test", true},     // part of a longer name
        {"EBANK.dorvan.test", false},  // other letter case
        {"bank.other.test", false},
        {"", false},                   // an empty name is in no file
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(hostrules::hostFileResult(hosts, name), c.found ? kFound.arg(name) : kNotFound) << c.name;
    }
    // An empty host text gives the ordinary not-found result, with no separate failure shape.
    EXPECT_EQ(hostrules::hostFileResult(QString(), QStringLiteral("localhost")), kNotFound);
}

TEST(HostRules, AddressResultNamesTheFirstMissingAddress)
{
    const QString ip = QStringLiteral("192.168.3.4"), mac = QStringLiteral("A4:83:E7:01:02:03"),
                  remote = QStringLiteral("203.0.113.7");
    EXPECT_EQ(hostrules::addressResult(ip, mac, remote),
              QStringLiteral("{\n"
                             "    \"local_ip\": \"192.168.3.4\",\n"
                             "    \"mac\": \"A4:83:E7:01:02:03\",\n"
                             "    \"msg\": \"获取IP地址成功\",\n"
                             "    \"remote_ip\": \"203.0.113.7\",\n"
                             "    \"success\": 1\n"
                             "}\n"));
    // A failure carries only the message and success 0; addresses that were found are left out.
    const QString failure = QStringLiteral("{\n    \"msg\": \"%1\",\n    \"success\": 0\n}\n");
    EXPECT_EQ(hostrules::addressResult(QString(), QString(), QString()), failure.arg(QStringLiteral("获取本地IP地址失败")));
    // Has the other two addresses, unlike the line above, and still gives the same message,
    // because the local address is checked first.
    EXPECT_EQ(hostrules::addressResult(QString(), mac, remote), failure.arg(QStringLiteral("获取本地IP地址失败")));
    EXPECT_EQ(hostrules::addressResult(ip, QString(), remote), failure.arg(QStringLiteral("获取mac地址失败")));
    EXPECT_EQ(hostrules::addressResult(ip, mac, QString()), failure.arg(QStringLiteral("获取公网IP地址失败")));
}

TEST(HostRules, PingTimesAreSummedPerReplyLine)
{
    // The last two lines look like times but must not count: "time 3004ms" has no "=", and the rtt
    // line has no "time=".
    const QString output = QStringLiteral(
        "PING 10.0.0.1 (10.0.0.1) 56(84) bytes of data.\n"
        "64 bytes from 10.0.0.1: icmp_seq=1 ttl=64 time=0.045 ms\n"
        "64 bytes from 10.0.0.1: icmp_seq=2 ttl=64 time=12 ms\n"
        "64 bytes from 10.0.0.1: icmp_seq=3 ttl=64 time=1.5 ms\n"
        "\n"
        "--- 10.0.0.1 ping statistics ---\n"
        "4 packets transmitted, 3 received, 25% packet loss, time 3004ms\n"
        "rtt min/avg/max/mdev = 0.045/4.515/12.000/5.301 ms\n");
    // 0.045 + 12 + 1.5 = 13.545, which covers times with and without a fraction.
    EXPECT_DOUBLE_EQ(hostrules::pingTimeSum(output), 13.545);
    // Lines without a reply time add nothing.
    EXPECT_DOUBLE_EQ(hostrules::pingTimeSum(QStringLiteral("time<1 ms\ntime=ms\nRequest timeout for icmp_seq 0\n")), 0.0);
    // No output at all gives 0, the same as output without replies.
    EXPECT_DOUBLE_EQ(hostrules::pingTimeSum(QString()), 0.0);
    // One reply time per line: the first match counts.
    EXPECT_DOUBLE_EQ(hostrules::pingTimeSum(QStringLiteral("time=2 ms time=3 ms\n")), 2.0);
}
