// pubFunc members that need no machine facts: page parsing, preferences, the documents
// configuration, fixed answers and small probes on loopback.
#include "apps/ebank/services/pubfunc/pubfunc.h"

#include "testsupport/test_environment.h"
#include "testsupport/test_files.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

using testsupport::writeFile;

pubFunc *pf() { return pubFunc::GetInstance(); }

TEST(PubFuncDevice, SingletonIsOneObject)
{
    EXPECT_NE(pubFunc::GetInstance(), nullptr);
    EXPECT_EQ(pubFunc::GetInstance(), pubFunc::GetInstance());
}

TEST(PubFuncDevice, GetNetIPPicksTheFourteenthPiece)
{
    auto pieces = [](int count, const QString &last) {
        QStringList p;
        for (int i = 0; i + 1 < count; ++i)
            p << QStringLiteral("line %1 = x").arg(i);
        p << last;
        return p.join(QStringLiteral("<br/>"));
    };
    struct Case { const char *what; QString page; const char *expected; } cases[] = {
        {"thirteen separators", pieces(14, QStringLiteral("ip=1.2.3.4")), "1.2.3.4"},
        {"blanks and line ends removed", pieces(14, QStringLiteral(" ip = 1.2.3.4\r\n")), "1.2.3.4"},
        {"text between first and second =", pieces(14, QStringLiteral("ip=5.6.7.8=tail")), "5.6.7.8"},
        {"more pieces: still the fourteenth", pieces(16, QStringLiteral("ip=1.2.3.4")), "x"},
        {"twelve separators", pieces(13, QStringLiteral("ip=1.2.3.4")), ""},
        {"fourteenth piece without =", pieces(14, QStringLiteral("1.2.3.4")), ""},
        {"empty page", QString(), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pf()->GetNetIP(c.page), QString::fromLatin1(c.expected)) << c.what;
}

TEST(PubFuncDevice, NativePreferences)
{
    // Relies on a home in which key "2" was never stored; the default must come back as it was
    // given.
    EXPECT_EQ(pf()->getSettingsValue(QStringLiteral("2"), true), QVariant(true));
    pf()->setSettingsValue(QStringLiteral("2"), false);
    // The default is the opposite of the stored value, so a reader that ignored the store would
    // fail here. The same trick is used below with the values swapped.
    EXPECT_FALSE(pf()->getSettingsValue(QStringLiteral("2"), true).toBool());
    // The store is the application's own, under the test's fresh home.
    EXPECT_TRUE(QFile::exists(testsupport::homeDir() + QStringLiteral("/.config/halvor/DorvanClient.conf")));
    pf()->setSettingsValue(QStringLiteral("2"), true);
    EXPECT_TRUE(pf()->getSettingsValue(QStringLiteral("2"), false).toBool());
}

TEST(PubFuncDevice, DocumentsConfiguration)
{
    const QString path = testsupport::homeDir() + QStringLiteral("/Documents/Halvor/Kestrum/config_app");
    // Removes any file an earlier test may have left, so the first check sees a missing one.
    QFile::remove(path);
    EXPECT_TRUE(pf()->getAppConfigValues().isEmpty());

    writeFile(path, R"({"address":"https://bank.test/pbank/"})");
    const QMap<QString, QVariant> values = pf()->getAppConfigValues();
    // Fatal on purpose: the lookup below has no meaning if the map has the wrong size.
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values.value(QStringLiteral("address")).toString(), QStringLiteral("https://bank.test/pbank/"));

    // Valid JSON without a top-level object, followed by text that is not JSON; both must give the
    // same empty map as a missing file.
    writeFile(path, R"(["address"])");
    EXPECT_TRUE(pf()->getAppConfigValues().isEmpty());
    writeFile(path, "not json");
    EXPECT_TRUE(pf()->getAppConfigValues().isEmpty());
    // Leaves the shared test home without the configuration, as later tests may expect.
    QFile::remove(path);
}

TEST(PubFuncDevice, FixedAnswers)
{
    EXPECT_FALSE(pf()->getCapsLockOn());
    EXPECT_EQ(pf()->getClientVersion(), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(pf()->GetSysInfo(), QStringLiteral("MAC OS"));
    EXPECT_EQ(pf()->GetIPAddress(), QString());
    EXPECT_EQ(pf()->GetMacAddress(), QString());
    // Compared as exact text, so spacing and key order are part of what is fixed.
    EXPECT_EQ(pf()->queryProxy(), QStringLiteral("{\"enabled\":false,\"proxyString\":\"\"}"));
}

TEST(PubFuncDevice, CalculationSM3)
{
    // GB/T 32905 example 1.
    EXPECT_EQ(pf()->CalculationSM3("abc"),
              QStringLiteral("66C7F0F462EEEDD9D1F2D46BDC10E4E24167C4875CF2F7A2297DA02B8F4BA8E0"));
    // The empty message has a digest of its own, so empty input must not give an empty string.
    EXPECT_EQ(pf()->CalculationSM3(QByteArray()),
              QStringLiteral("1AB21D8355CFA17F8E61194831E81A8F22BEC8C728FEFB747ED035EB5082AA2B"));
}

TEST(PubFuncDevice, IPLiveOnLoopback)
{
    QTcpServer server;
    // Port 0 lets the system choose a free port, which avoids clashes with other programs.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    // No accept() is needed: the system completes the handshake for a listening socket by itself.
    EXPECT_TRUE(pf()->IPLive(QStringLiteral("127.0.0.1"), server.serverPort()));
    // Saved before close(), after which serverPort() would return 0.
    const quint16 port = server.serverPort();
    server.close();
    EXPECT_FALSE(pf()->IPLive(QStringLiteral("127.0.0.1"), port));
    // Names are not looked up.
    EXPECT_FALSE(pf()->IPLive(QStringLiteral("localhost"), port));
    // Port 0 is refused by the range check before a socket is made.
    EXPECT_FALSE(pf()->IPLive(QStringLiteral("127.0.0.1"), 0));
}

TEST(PubFuncDevice, ReadFileAnswers)
{
    const QString dir = testsupport::homeDir() + QStringLiteral("/readfile");
    // The QString(...) around the sum matters where + yields a string builder, which has no
    // toStdString().
    auto at = [&](const char *name) { return QString(dir + QLatin1Char('/') + QLatin1String(name)).toStdString(); };
    std::string out = "stale";
    EXPECT_EQ(pf()->readFile(at("missing"), out), -1);

    writeFile(dir + QStringLiteral("/empty"), QByteArray());
    // Replaces the "stale" text, which the failed open above does not touch.
    EXPECT_EQ(pf()->readFile(at("empty"), out), 0);
    EXPECT_EQ(out, "");

    writeFile(dir + QStringLiteral("/full"), "token=s3cr3t\n");
    ::testing::internal::CaptureStdout();
    // -1 is the expected answer for a file with content; that the read worked shows in out.
    EXPECT_EQ(pf()->readFile(at("full"), out), -1);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "token=s3cr3t\n");
    // What was read is never printed, only how much.
    EXPECT_EQ(printed.find("s3cr3t"), std::string::npos) << printed;
    // "token=s3cr3t" has 12 characters and the line end makes 13, the length that must be printed
    // in place of the content.
    EXPECT_NE(printed.find("13"), std::string::npos) << printed;
}

// Both paths are turned away before a process is created, so the test never brings up a password
// prompt.
TEST(PubFuncDevice, PackageInstallRefusesOptionLikePaths)
{
    const std::string err = QString(testsupport::homeDir() + QStringLiteral("/install.err")).toStdString();
    EXPECT_EQ(pf()->getSystemArchitecture("--force-all", err), -1);
    EXPECT_EQ(pf()->getSystemArchitecture("", err), -1);
    // The error file would be created when the installer starts, so its absence shows that none
    // was started.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(err)));
}

}  // namespace
