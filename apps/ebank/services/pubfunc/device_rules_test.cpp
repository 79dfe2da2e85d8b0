// The reporting rules against fixture interface lists; nothing reads the machine's own facts.
#include "apps/ebank/services/pubfunc/device_rules.h"

#include <gtest/gtest.h>

namespace {

using system_info::InterfaceAddress;
using system_info::NetworkInterfaceInfo;

InterfaceAddress v4(const char *ip) { return {QString::fromLatin1(ip), true}; }
InterfaceAddress v6(const char *ip) { return {QString::fromLatin1(ip), false}; }

NetworkInterfaceInfo iface(const char *name, const char *mac, bool up, bool running,
                           QVector<InterfaceAddress> addresses, bool loopback = false)
{
    NetworkInterfaceInfo i;
    i.name = i.humanReadableName = QString::fromLatin1(name);
    i.hardwareAddress = QString::fromLatin1(mac);
    i.isUp = up;
    i.isRunning = running;
    i.isLoopback = loopback;
    i.addresses = std::move(addresses);
    return i;
}

// A typical Linux machine: loopback (its address already made absent), the real NIC, and a
// docker bridge with no containers (up, not running).
device_rules::Interfaces linuxMachine()
{
    return {
        iface("lo", "", true, true, {v4("127.0.0.1"), v6("::1")}, true),
        iface("enp3s0", "A4:83:E7:01:02:03", true, true, {v4("192.168.1.20"), v6("fe80::1")}),
        iface("docker0", "02:42:AC:11:00:01", true, false, {v4("172.17.0.1")}),
    };
}

TEST(DeviceRules, CpuIdDropsLeadingZeros)
{
    EXPECT_EQ(device_rules::cpuIdText(0xBFEBFBFF, 0x000906EA), QStringLiteral("BFEBFBFF906EA"));
    EXPECT_EQ(device_rules::cpuIdText(0x0178BFBF, 0x00A20F12), QStringLiteral("178BFBFA20F12"));
    EXPECT_EQ(device_rules::cpuIdText(0, 0), QStringLiteral("00"));
}

TEST(DeviceRules, LocalIp)
{
    const auto en0 = iface("en0", "A4:83:E7:01:02:03", true, true, {v4("192.168.1.20"), v6("fe80::1")});
    auto en1 = iface("en1", "3C:22:FB:00:00:01", false, true, {v4("192.168.5.7")});
    struct Case { const char *what; device_rules::Interfaces list; const char *expected; } cases[] = {
        {"last running interface wins", {en0, en1}, "192.168.5.7"},
        {"not running is skipped", {en0, [&] { auto i = en1; i.isRunning = false; return i; }()}, "192.168.1.20"},
        {"no 192.168 address", {iface("en0", "", true, true, {v4("10.0.0.8"), v4("172.16.0.2")})}, ""},
        {"linux machine", linuxMachine(), "192.168.1.20"},
        {"first 192.168 of an interface", {iface("e", "", true, true, {v4("192.168.0.1"), v4("192.168.0.2")})},
         "192.168.0.1"},
        {"nothing", {}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(device_rules::localIp(c.list), QString::fromLatin1(c.expected)) << c.what;
}

TEST(DeviceRules, LocalMacIsTheGreatestOfUpAndRunning)
{
    const auto none = iface("lo", "", true, true, {}, true);
    const auto a = iface("en0", "A4:83:E7:01:02:03", true, true, {});
    const auto b = iface("en1", "3C:22:FB:00:00:01", true, true, {});
    EXPECT_EQ(device_rules::localMac({none, a, b}), QStringLiteral("A4:83:E7:01:02:03"));
    EXPECT_EQ(device_rules::localMac({b, a}), QStringLiteral("A4:83:E7:01:02:03"));
    // docker0 is not running, so the NIC's address stands although docker's sorts lower anyway.
    EXPECT_EQ(device_rules::localMac(linuxMachine()), QStringLiteral("A4:83:E7:01:02:03"));
    EXPECT_EQ(device_rules::localMac({none}), QString());
}

TEST(DeviceRules, ActiveAddressIsTheLastOfTheLastActiveInterface)
{
    EXPECT_EQ(device_rules::activeIpv4(linuxMachine()), QStringLiteral("192.168.1.20"));
    EXPECT_EQ(device_rules::activeMac(linuxMachine()), QStringLiteral("A4:83:E7:01:02:03"));

    const device_rules::Interfaces two = {
        iface("en0", "A4:83:E7:01:02:03", true, true, {v4("10.0.0.8"), v4("10.0.0.9")}),
        iface("en1", "3C:22:FB:00:00:01", true, true, {v4("172.16.0.2"), v6("fe80::2")}),
        iface("en2", "3C:22:FB:00:00:02", false, true, {v4("172.16.0.3")}),
    };
    EXPECT_EQ(device_rules::activeIpv4(two), QStringLiteral("172.16.0.2"));
    EXPECT_EQ(device_rules::activeMac(two), QStringLiteral("3C:22:FB:00:00:01"));

    const device_rules::Interfaces loopbackOnly = {iface("lo", "", true, true, {v4("127.0.0.1")}, true)};
    EXPECT_EQ(device_rules::activeIpv4(loopbackOnly), QString());
    EXPECT_EQ(device_rules::activeMac(loopbackOnly), QString());
}

TEST(DeviceRules, MachineCodeSource)
{
    struct Case { const char *what; device_rules::Interfaces list; const char *expected; } cases[] = {
        {"linux machine: lo has no address", linuxMachine(), "A4:83:E7:01:02:03"},
        {"virtual adapters are skipped",
         {iface("VMware Network Adapter VMnet8", "00:50:56:C0:00:08", true, true, {}),
          iface("vboxnet0 VirtualBox Host-Only", "0A:00:27:00:00:00", true, true, {}),
          iface("en0", "a4:83:e7:01:02:03", true, true, {})},
         "A4:83:E7:01:02:03"},
        {"first 17-character address wins", {iface("en1", "3C:22:FB:00:00:01", false, false, {}),
                                              iface("en0", "A4:83:E7:01:02:03", true, true, {})},
         "3C:22:FB:00:00:01"},
        {"only loopback", {iface("lo", "", true, true, {}, true)}, ""},
        {"nothing", {}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(device_rules::machineCodeSource(c.list), QString::fromLatin1(c.expected)) << c.what;
}

TEST(DeviceRules, MachineCodeIsTheDecodedDigestAndStable)
{
    // SHA-1("A4:83:E7:01:02:03") = f00e7466 5beee673 2bebffd6 e3f8a5ec 6df9b2ca: no zero byte,
    // so all 20 bytes are decoded; malformed sequences become U+FFFD.
    const QString expected = QString::fromUtf16(
        u"\uFFFD\u000Etf[\uFFFD\uFFFDs+\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDm\uFFFD\uFFFD\uFFFD");
    const QString code = device_rules::machineCode(device_rules::machineCodeSource(linuxMachine()));
    EXPECT_EQ(code, expected);
    EXPECT_EQ(device_rules::machineCode(device_rules::machineCodeSource(linuxMachine())), code);

    // SHA-1("02:42:AC:11:00:0A") = fb00d17e...: cut at the zero byte, "fb" alone is malformed.
    EXPECT_EQ(device_rules::machineCode(QStringLiteral("02:42:AC:11:00:0A")), QString(QChar(0xFFFD)));

    for (const char *source : {"", "A4:83:E7:01:02:03", "3C:22:FB:00:00:01", "02:42:AC:11:00:0A"})
        EXPECT_LE(device_rules::machineCode(QString::fromLatin1(source)).size(), 20) << source;
}

TEST(DeviceRules, UuidMemoryAndClientInfo)
{
    EXPECT_EQ(device_rules::uuid(QStringLiteral("BFEBFBFF906EA"), QStringLiteral("alice"),
                                 QStringLiteral("ABCDEFGH12345678")),
              QStringLiteral("3b0623289cf72ff48f758e3cb2373f5f"));

    EXPECT_EQ(device_rules::memoryText(15932), QStringLiteral("15932M"));
    EXPECT_EQ(device_rules::memoryText(0), QStringLiteral("0M"));

    EXPECT_EQ(device_rules::clientInfoJson(QStringLiteral("192.168.1.20"), QStringLiteral("A4:83:E7:01:02:03"),
                                           QStringLiteral("Debian GNU/Linux 12 (bookworm)"), QStringLiteral("alice")),
              QStringLiteral("{\"clientVersion\":\"1.0.0.0\",\"ip\":\"192.168.1.20\",\"mac\":\"A4:83:E7:01:02:03\","
                             "\"system\":\"Debian GNU/Linux 12 (bookworm)\",\"systemUser\":\"alice\",\"xyz\":\"\"}"));
    EXPECT_EQ(device_rules::clientInfoJson(QString(), QString(), QString(), QString()),
              QStringLiteral("{\"clientVersion\":\"1.0.0.0\",\"ip\":\"\",\"mac\":\"\",\"system\":\"\","
                             "\"systemUser\":\"\",\"xyz\":\"\"}"));
}

TEST(DeviceRules, GuidFromTheSerialElseFromTheMachineId)
{
    const QString machineId = QStringLiteral("3d1219c7c4c5404aaa1f6d2a48adfda4");
    EXPECT_EQ(device_rules::guid(QStringLiteral(" C02XK1 ABJGH5\n"), machineId), QStringLiteral("C02XK1ABJGH5"));
    // What "systemd-id128 machine-id --app-specific=28c0b019ca2648f2ac017449db7ab3f4" prints on
    // that machine: the machine id itself is never the answer.
    EXPECT_EQ(device_rules::guid(QString(), machineId), QStringLiteral("aefce855460a4399a61fc92191647572"));
    EXPECT_EQ(device_rules::guid(QStringLiteral(" \t"), machineId), QStringLiteral("aefce855460a4399a61fc92191647572"));
    EXPECT_NE(device_rules::guid(QString(), QStringLiteral("00000000000000000000000000000001")),
              QStringLiteral("aefce855460a4399a61fc92191647572"));
    EXPECT_EQ(device_rules::guid(QString(), QString()), QString());
}

}  // namespace
