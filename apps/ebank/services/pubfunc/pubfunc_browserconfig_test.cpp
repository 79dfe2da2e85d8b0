/*
 * Checks the browser configuration readers in two groups: those that take JSON text and those that
 * take a path. The text tests run tables of inputs, while the file tests write each input into a
 * temporary directory through a shared fixture and read it back. Outputs are mostly preset to a
 * stale value, so an empty result proves that the reader cleared it. Captured debug lines show
 * which failures are reported, and that the archive password stays out of the log.
 */
#include "apps/ebank/services/pubfunc/pubfunc.h"

#include "testsupport/log_capture.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

pubFunc *pf() { return pubFunc::GetInstance(); }

// Stands for outputs that were cleared. QString's == treats null and empty strings as equal, so
// the comparison holds for either kind.
QStringList empties(int n)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << QString();
    return list;
}


// One document with every member the readers look up, each value distinct enough that a swapped
// output shows up in a comparison. The s3cret-pwd value is also what the log check searches for.
const char kFullConfig[] = R"({
  "baseCDN": "https://cdn.test/",
  "homeZip": {"url": "https://cdn.test/home.zip", "md5": "0123456789abcdef0123456789abcdef", "pwd": "s3cret-pwd"},
  "useClientCerSSL": true,
  "serverCerList": {"gmList": {"url": "https://cdn.test/gm.cer", "md5": "aa"},
                    "rsaList": {"url": "https://cdn.test/rsa.cer", "md5": "bb"}},
  "clientCerList": {"gmCer": {"url": "https://cdn.test/gm.pfx", "md5": "cc", "pwd": "gm-pwd"},
                    "rsaCer": {"url": "https://cdn.test/rsa.pfx", "md5": "dd", "pwd": "rsa-pwd"}},
  "gmSSLStrategy": {"mode": 1}
})";

TEST(BrowserConfigText, BaseCdnAndClientCertFlag)
{
    // The second row has wrong types on purpose: the string "true" is no JSON boolean and gives
    // "0", and the number 5 is no string and gives an empty address. The last two rows differ from
    // {} in the flag, which stays empty when nothing could be parsed.
    struct Case { const char *json; const char *baseCdn; const char *flag; } cases[] = {
        {kFullConfig, "https://cdn.test/", "1"},
        {R"({"useClientCerSSL": "true", "baseCDN": 5})", "", "0"},
        {R"({"useClientCerSSL": false})", "", "0"},
        {R"({})", "", "0"},
        {R"([1, 2])", "", "0"},
        {"", "", ""},
        {"not json", "", ""},
    };
    for (const auto &c : cases) {
        // A fresh stale value for each row keeps one row's result from passing as the next one's.
        QString baseCdn = QStringLiteral("stale"), flag = QStringLiteral("stale");
        pf()->GetBaseCDNByContent(QString::fromUtf8(c.json), baseCdn);
        pf()->GetUseClientCerSSLByContent(QString::fromUtf8(c.json), flag);
        EXPECT_EQ(baseCdn, QString::fromUtf8(c.baseCdn)) << c.json;
        EXPECT_EQ(flag, QString::fromUtf8(c.flag)) << c.json;
    }
}

TEST(BrowserConfigText, HomeZip)
{
    // The rows go from a full object through a missing pwd and a homeZip of the wrong type to
    // empty and broken text. Only the missing pwd may leave the other two fields filled.
    struct Case { const char *json; QStringList expected; } cases[] = {
        {kFullConfig, {QStringLiteral("https://cdn.test/home.zip"), QStringLiteral("0123456789abcdef0123456789abcdef"),
                       QStringLiteral("s3cret-pwd")}},
        {R"({"homeZip": {"url": "u", "md5": "m"}})", {QStringLiteral("u"), QStringLiteral("m"), QString()}},
        {R"({"homeZip": "not an object"})", {QString(), QString(), QString()}},
        {"", {QString(), QString(), QString()}},
        {"{broken", {QString(), QString(), QString()}},
    };
    // Started before the loop so that it covers the row in which the password is really read.
    testsupport::LogCapture debug;
    for (const auto &c : cases) {
        QString url = QStringLiteral("x"), md5 = QStringLiteral("x"), pwd = QStringLiteral("x");
        pf()->GetHomeZipInfoByContent(QString::fromUtf8(c.json), url, md5, pwd);
        EXPECT_EQ((QStringList{url, md5, pwd}), c.expected) << c.json;
    }
    // Checks for the password alone, so other debug output would not fail the test.
    EXPECT_TRUE(debug.lines().filter(QStringLiteral("s3cret-pwd")).isEmpty());
}

// Gives each test its own temporary directory, which QTemporaryDir removes with its contents when
// the fixture is destroyed.
class BrowserConfigFile : public ::testing::Test
{
protected:
    // A fatal failure here makes googletest skip the test body, so no test goes on to write into a
    // directory that was not created.
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    QString write(const QByteArray &bytes)
    {
        // The counter is raised before use, giving config-1.json, config-2.json and so on; no call
        // overwrites the input of an earlier one in the same test.
        const QString path = tmp.filePath(QStringLiteral("config-%1.json").arg(++m_count));
        QFile f(path);
        // EXPECT and not ASSERT, because ASSERT macros return without a value and so cannot be
        // used in a function that returns one.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The QFile is destroyed on return, which flushes and closes it before the caller hands
        // the path to a reader.
        return path;
    }
    // write() makes only numbered names, so this path does not exist.
    QString missing() const { return tmp.filePath(QStringLiteral("missing.json")); }
    QTemporaryDir tmp;
    int m_count = 0;
};

TEST_F(BrowserConfigFile, BaseCdnSideFile)
{
    QString value = QStringLiteral("stale");
    pf()->GetJsonBaseCDN(write(R"({"baseCDN":"https://cdn.test/"})"), QStringLiteral("baseCDN"), value);
    EXPECT_EQ(value, QStringLiteral("https://cdn.test/"));
    pf()->GetJsonBaseCDN(write(R"({"baseCDN":7})"), QStringLiteral("baseCDN"), value);
    EXPECT_EQ(value, QString());
    // Read only up to a zero byte: what is left does not parse.
    pf()->GetJsonBaseCDN(write(QByteArray("{\"baseCDN\":\"a\0b\"}", 17)), QStringLiteral("baseCDN"), value);
    // The explicit length of 17 carries the bytes after the zero into the file; without it
    // QByteArray would stop at the zero itself.
    EXPECT_EQ(value, QString());

    // The capture starts after the earlier reads, so the exact comparison below sees only what the
    // missing file causes.
    testsupport::LogCapture debug;
    value = QStringLiteral("stale");
    pf()->GetJsonBaseCDN(missing(), QStringLiteral("baseCDN"), value);
    EXPECT_EQ(value, QString());
    EXPECT_EQ(debug.lines(), QStringList{QStringLiteral("Failed to open config.json")});
}

TEST_F(BrowserConfigFile, FailureLinesAndResults)
{
    testsupport::LogCapture debug;
    QString a = QStringLiteral("x"), b = QStringLiteral("x"), c = QStringLiteral("x"), d = QStringLiteral("x"),
            e = QStringLiteral("x"), f = QStringLiteral("x");
    // Starts as false, the opposite of the value an unreadable file must give.
    bool flag = false;
    pf()->GetJsonHomeZip(missing(), a, b, c);
    EXPECT_EQ((QStringList{a, b, c}), (QStringList{QString(), QString(), QString()}));
    pf()->GetJsonUseClientCerSSL(missing(), flag);
    EXPECT_TRUE(flag);
    pf()->GetJsonServerCerList(missing(), a, b, c, d);
    pf()->GetJsonClientCerList(missing(), a, b, c, d, e, f);
    // e and f still held "x" until the client list reader ran, so their emptiness shows that it
    // clears all six before it tries the file.
    EXPECT_EQ((QStringList{a, b, c, d, e, f}), empties(6));
    pf()->GetJsonGmSSLStrategy(missing(), a);
    // The lines follow the order of the five calls: first the home archive reader with its own
    // file name, then four readers that share the other line.
    EXPECT_EQ(debug.lines(), (QStringList{QStringLiteral("Failed to open BrowserConfig.json"),
                                          QStringLiteral("Failed to open config.json"),
                                          QStringLiteral("Failed to open config.json"),
                                          QStringLiteral("Failed to open config.json"),
                                          QStringLiteral("Failed to open config.json")}));
}

TEST_F(BrowserConfigFile, ReadersOfAFullConfiguration)
{
    testsupport::LogCapture debug;
    const QString full = write(kFullConfig);
    QString a, b, c, d, e, f;
    pf()->GetJsonHomeZip(full, a, b, c);
    EXPECT_EQ((QStringList{a, b, c}), (QStringList{QStringLiteral("https://cdn.test/home.zip"),
                                                   QStringLiteral("0123456789abcdef0123456789abcdef"),
                                                   QStringLiteral("s3cret-pwd")}));
    bool flag = false;
    pf()->GetJsonUseClientCerSSL(full, flag);
    EXPECT_TRUE(flag);
    pf()->GetJsonServerCerList(full, a, b, c, d);
    EXPECT_EQ((QStringList{a, b, c, d}), (QStringList{QStringLiteral("https://cdn.test/gm.cer"), QStringLiteral("aa"),
                                                      QStringLiteral("https://cdn.test/rsa.cer"), QStringLiteral("bb")}));
    pf()->GetJsonClientCerList(full, a, b, c, d, e, f);
    EXPECT_EQ((QStringList{a, b, c, d, e, f}),
              (QStringList{QStringLiteral("https://cdn.test/gm.pfx"), QStringLiteral("cc"), QStringLiteral("gm-pwd"),
                           QStringLiteral("https://cdn.test/rsa.pfx"), QStringLiteral("dd"), QStringLiteral("rsa-pwd")}));
    // Preset again so that the empty result comes from the strategy reader, even though the file
    // does hold a gmSSLStrategy member.
    a = QStringLiteral("x");
    pf()->GetJsonGmSSLStrategy(full, a);
    EXPECT_EQ(a, QString());
    // A successful read prints nothing at all, which also covers the three passwords in this file.
    EXPECT_TRUE(debug.lines().isEmpty());
}

TEST_F(BrowserConfigFile, PartialAndBrokenFiles)
{
    // Each call starts from the opposite of its expected answer: true here, and then the false
    // left by the first call.
    bool flag = true;
    pf()->GetJsonUseClientCerSSL(write(R"({"baseCDN":"x"})"), flag);
    EXPECT_FALSE(flag) << "parses but lacks the member";
    pf()->GetJsonUseClientCerSSL(write("not json"), flag);
    EXPECT_TRUE(flag) << "does not parse";

    QString a = QStringLiteral("x"), b = QStringLiteral("x"), c = QStringLiteral("x"), d = QStringLiteral("x"),
            e = QStringLiteral("x"), f = QStringLiteral("x");
    // One complete list is not enough when the other is empty.
    pf()->GetJsonServerCerList(
        write(R"({"serverCerList":{"gmList":{"url":"g","md5":"m"},"rsaList":{}}})"), a, b, c, d);
    EXPECT_EQ((QStringList{a, b, c, d}), empties(4));
    // Here the second half is a string instead of an object. toObject() turns it into an empty
    // object, so it is refused just like the empty rsaList above.
    pf()->GetJsonClientCerList(
        write(R"({"clientCerList":{"gmCer":{"url":"g","md5":"m","pwd":"p"},"rsaCer":"none"}})"), a, b, c, d, e, f);
    EXPECT_EQ((QStringList{a, b, c, d, e, f}), empties(6));

    // A top-level array parses, but counts as an object without members.
    pf()->GetJsonHomeZip(write("[]"), a, b, c);
    EXPECT_EQ((QStringList{a, b, c}), empties(3));
}

}  // namespace
