// Client storage commands through the dispatchers of two windows, and the store files they
// write, checked against OpenSSL's SM4.
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"

#include "apps/ebank/ebank_ui/receivedsyncmsg/hoststore.h"
#include "apps/ebank/services/config/buildsettings.h"
#include "apps/ebank/services/config/config.h"
#include "smcrypto/crypto_test_support.h"
#include "testsupport/log_capture.h"
#include "testsupport/test_environment.h"
#include "testsupport/test_files.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using testsupport::fileContent;
using testsupport::writeFile;

const QString kBank = QStringLiteral("ebank.dorvan.test");

QString storeFolder()
{
    return testsupport::homeDir() + QStringLiteral("/.cache/halvor/DorvanClient/config");
}

QString storeFile(const QString &host)
{
    return storeFolder() + QStringLiteral("/local_") + host + QStringLiteral(".json");
}

std::string storeKey()
{
    const std::string key = BuildSettings::instance().keyHostFile().toStdString();
    EXPECT_EQ(key.size(), 16u);
    return key;
}

// Upper-case hex of OpenSSL's SM4-ECB with PKCS#7 under the store key.
QByteArray opensslEncrypt(const QByteArray &plain, const std::string &key = storeKey())
{
    const crypto_test::Bytes in(plain.begin(), plain.end());
    return QByteArray::fromStdString(crypto_test::toHex(
        crypto_test::opensslSm4(false, true, true, reinterpret_cast<const unsigned char *>(key.data()), nullptr, in)));
}

QByteArray opensslDecrypt(const QByteArray &hex)
{
    const crypto_test::Bytes plain =
        crypto_test::opensslSm4(false, false, true, reinterpret_cast<const unsigned char *>(storeKey().data()),
                                nullptr, crypto_test::fromHex(hex.toStdString()));
    return QByteArray(reinterpret_cast<const char *>(plain.data()), static_cast<int>(plain.size()));
}

// Two windows, each with its dispatcher, on a fresh store folder and settings file.
class StorageCommands : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Config::GetInstance()->init(); }
    void SetUp() override { QDir(storeFolder()).removeRecursively(); }

    // The reply's values as the page receives them.
    static QJsonArray run(receivedSyncMsg &dispatcher, const std::string &name, const QList<QVariant> &args)
    {
        std::wstring reply;
        dispatcher.OnProcessMessageReceived(name, args, true, reply);
        const QJsonDocument doc = QJsonDocument::fromJson(QString::fromStdWString(reply).toUtf8());
        EXPECT_TRUE(doc.isArray()) << name;
        return doc.array();
    }
    QJsonArray run(const std::string &name, const QList<QVariant> &args) { return run(first, name, args); }

    QWidget firstWindow;
    QWidget secondWindow;
    receivedSyncMsg first{&firstWindow, nullptr};
    receivedSyncMsg second{&secondWindow, nullptr};
};

TEST_F(StorageCommands, Table)
{
    QSignalSpy closeSpy(&first, SIGNAL(receivedSyncMsgClose()));
    QSignalSpy updateSpy(&first, SIGNAL(goToUpdate()));
    const QString h = kBank;
    const QString k = QStringLiteral("k");
    const QString v = QStringLiteral("秘密值-local");
    const QString s = QStringLiteral("秘密值-session");
    const QString c = QStringLiteral("秘密值-config");
    struct Case {
        receivedSyncMsg *window;
        const char *name;
        QList<QVariant> args;
        QJsonArray reply;
        const char *line;   // the one debug line of a refused call; null: not checked
    };
    // The client's own settings as its settings page left them.
    Config *config = Config::GetInstance();
    const QString downloads = QStringLiteral("/home/user/Downloads");
    config->setItem(QStringLiteral("downloadPath"), downloads);
    config->setItem(QStringLiteral("QuitMode"), QStringLiteral("0"));
    const QString autostart = QDir::homePath() + QStringLiteral("/.config/autostart");
    const QString ebankingOrigin = config->getItem(QStringLiteral("LoginDomain"));
    ASSERT_FALSE(ebankingOrigin.isEmpty());
    const Case cases[] = {
        // The settings file: a page stores any key of the group as it gives it, the client's own
        // settings included; only the download folder is refused, with a line that names the key,
        // never the value.
        {&first, "storeConfig", {"address", c}, {true}, nullptr},
        {&second, "getConfig", {"address"}, {c}, nullptr},
        {&first, "getHomePageUrl", {}, {c}, nullptr},
        {&first, "storeConfig", {"softwareKey", c}, {true}, nullptr},
        {&first, "softwareKey", {}, {c}, nullptr},
        {&first, "storeConfig", {"optinalIp", "192.0.2.7"}, {true}, nullptr},
        {&second, "getOptimalIpFromConfig", {}, {"192.0.2.7"}, nullptr},
        // The page's login domain stands before the origin the client writes at start, and
        // an emptied one gives that origin back.
        {&first, "storeConfig", {"loginDomain", "https://login.dorvan.test"}, {true}, nullptr},
        {&first, "getLoginDomain", {}, {"https://login.dorvan.test"}, nullptr},
        {&first, "storeConfig", {"loginDomain", ""}, {true}, nullptr},
        {&first, "getLoginDomain", {}, {ebankingOrigin}, nullptr},
        // The quit mode as the page gives it: the integer 1 is stored as "1" and reads back as 1.
        {&first, "storeConfig", {"QuitMode", 1}, {true}, nullptr},
        {&second, "getConfig", {"QuitMode"}, {"1"}, nullptr},
        {&first, "getQuitMode", {}, {1}, nullptr},
        {&first, "storeConfig", {"cacheFlag", "1"}, {true}, nullptr},
        {&first, "storeConfig", {"autoCheckUpdate", "0"}, {true}, nullptr},
        {&first, "storeConfig", {"checkUpdate", true}, {true}, nullptr},
        {&first, "getConfig", {"checkUpdate"}, {"true"}, nullptr},
        {&first, "storeConfig", {"备注", c}, {true}, nullptr},
        {&second, "getConfig", {"备注"}, {c}, nullptr},
        // A key with a line break is one key of the file all the same.
        {&first, "storeConfig", {"x\nforged line", c}, {true}, nullptr},
        {&first, "getConfig", {"x\nforged line"}, {c}, nullptr},
        // Log retention: a whole number of rolled files within a year's worth, nothing else.
        {&first, "storeConfig", {"logsSaveDays", 7.0}, {true}, nullptr},
        {&first, "getConfig", {"logsSaveDays"}, {"7"}, nullptr},
        {&first, "storeConfig", {"logsSaveDays", "0"}, {true}, nullptr},
        {&first, "storeConfig", {"logsSaveDays", "365"}, {true}, nullptr},
        {&first, "storeConfig", {"logsSaveDays", "366"}, {false}, "storeConfig refused the value for the key \"logsSaveDays\""},
        {&first, "storeConfig", {"logsSaveDays", "-1"}, {false}, nullptr},
        {&first, "storeConfig", {"logsSaveDays", 7.5}, {false}, nullptr},
        {&first, "storeConfig", {"logsSaveDays", " 7"}, {false}, nullptr},
        {&first, "storeConfig", {"logsSaveDays", "1e9"}, {false}, nullptr},
        {&first, "storeConfig", {"logsSaveDays", "99999999999"}, {false}, nullptr},
        {&first, "storeConfig", {"logsSaveDays", ""}, {false}, nullptr},
        {&first, "storeConfig", {"logsSaveDays", true}, {false}, nullptr},
        {&first, "getConfig", {"logsSaveDays"}, {"365"}, nullptr},
        // The download folder only through the folder chooser, also under the spellings the
        // settings file reads as that key; a key of another case is another key.
        {&first, "storeConfig", {"downloadPath", autostart}, {false}, "storeConfig refused for the key \"downloadPath\""},
        {&first, "storeConfig", {"/downloadPath", autostart}, {false}, "storeConfig refused for the key \"/downloadPath\""},
        {&first, "storeConfig", {"downloadPath//", autostart}, {false}, nullptr},
        {&first, "storeConfig", {"", autostart}, {false}, nullptr},
        {&first, "storeConfig", {"DownloadPath", autostart}, {true}, nullptr},
        {&first, "getDownloadPath", {}, {downloads}, nullptr},
        {&first, "getConfig", {"noSuchKey"}, {""}, nullptr},
        {&first, "storeConfig", {"QuitMode"}, {false},
         "ClientWindow::on_browser_receivedSyncMsg: error: storeConfig need 2 arguments (QVariant(QString, \"QuitMode\"))"},
        {&first, "getConfig", {}, {}, "ClientWindow::on_browser_receivedSyncMsg: error: getConfig need 1 arguments ()"},
        // The host's store, shared by every window.
        {&first, "getClientLocalStorage", {h, k}, {""}, nullptr},
        {&first, "setClientLocalStorage", {h, k, v}, {}, nullptr},
        {&first, "getClientLocalStorage", {h, k}, {v}, nullptr},
        {&second, "getClientLocalStorage", {h, k, "extra"}, {v}, nullptr},
        {&first, "getClientLocalStorage", {h, "other"}, {""}, nullptr},
        {&first, "getClientLocalStorage", {"never.stored.test", k}, {""}, nullptr},
        {&first, "setClientLocalStorage", {h, "", "x"}, {}, nullptr},
        {&first, "setClientLocalStorage", {"", k, "x"}, {}, nullptr},
        {&first, "getClientLocalStorage", {"", k}, {""}, nullptr},
        {&first, "setClientLocalStorage", {h, k}, {}, nullptr},
        {&first, "getClientLocalStorage", {h}, {}, nullptr},
        {&first, "cleanClientLocalStorage", {}, {}, nullptr},
        {&first, "getClientLocalStorage", {h, k}, {v}, nullptr},
        {&first, "cleanClientLocalStorage", {h}, {1}, nullptr},
        {&first, "cleanClientLocalStorage", {h}, {0}, nullptr},
        {&first, "getClientLocalStorage", {h, k}, {""}, nullptr},
        {&first, "setClientLocalStorage", {h, k, v}, {}, nullptr},
        {&first, "getClientLocalStorage", {h, k}, {v}, nullptr},
        // Each window's own session storage.
        {&first, "getClientSessionStorage", {h, k}, {""}, nullptr},
        {&first, "setClientSessionStorage", {h, k, s}, {}, nullptr},
        {&first, "setClientSessionStorage", {h, "k2", "2"}, {}, nullptr},
        {&first, "setClientSessionStorage", {"other.test", k, "3"}, {}, nullptr},
        {&first, "getClientSessionStorage", {h, k}, {s}, nullptr},
        {&second, "getClientSessionStorage", {h, k}, {""}, nullptr},
        {&first, "setClientSessionStorage", {h, k, "replaced"}, {}, nullptr},
        {&first, "getClientSessionStorage", {h, k}, {"replaced"}, nullptr},
        {&first, "setClientSessionStorage", {h, k}, {}, nullptr},
        {&first, "getClientSessionStorage", {h, k}, {"replaced"}, nullptr},
        {&first, "cleanClientSessionStorage", {h}, {0}, nullptr},
        {&first, "getClientSessionStorage", {h, k}, {""}, nullptr},
        {&first, "getClientSessionStorage", {h, "k2"}, {""}, nullptr},
        {&first, "getClientSessionStorage", {"other.test", k}, {"3"}, nullptr},
        {&first, "cleanClientSessionStorage", {"never.stored.test"}, {0}, nullptr},
        {&second, "cleanClientSessionStorage", {h}, {0}, nullptr},
        {&first, "cleanClientSessionStorage", {}, {}, nullptr},
        {&first, "getClientSessionStorage", {"other.test", k}, {"3"}, nullptr},
    };
    QStringList allLines;
    for (const Case &row : cases) {
        SCOPED_TRACE(std::string(row.name) + " " + QJsonDocument(QJsonArray::fromVariantList(row.args)).toJson().toStdString());
        testsupport::LogCapture log;
        EXPECT_EQ(run(*row.window, row.name, row.args), row.reply);
        if (row.line)
            EXPECT_EQ(log.lines(), QStringList{QString::fromUtf8(row.line)});
        allLines << log.lines();
    }
    // The download folder is the chooser's alone.
    EXPECT_EQ(config->getItem(QStringLiteral("downloadPath")), downloads);
    EXPECT_EQ(closeSpy.count() + updateSpy.count(), 0);
    for (const QString &secret : {v, s, c})
        EXPECT_FALSE(allLines.join(QLatin1Char('\n')).contains(secret));
}

TEST_F(StorageCommands, ClientWritesCompactSortedJsonUnderSm4)
{
    for (const auto &pair : {std::make_pair("b", "2"), std::make_pair("a", "1"), std::make_pair("键", "银行值"),
                             std::make_pair("b", "3")})
        run("setClientLocalStorage", {kBank, QString::fromUtf8(pair.first), QString::fromUtf8(pair.second)});

    const QByteArray expected = QStringLiteral("{\"a\":\"1\",\"b\":\"3\",\"键\":\"银行值\"}").toUtf8();
    const QByteArray content = fileContent(storeFile(kBank));
    // One line of upper-case hex without a line end: OpenSSL's cipher text of the compact object.
    EXPECT_EQ(content, opensslEncrypt(expected));
    EXPECT_EQ(opensslDecrypt(content), expected);
    EXPECT_EQ(run("getClientLocalStorage", {kBank, QStringLiteral("键")}), QJsonArray{QStringLiteral("银行值")});
}

TEST_F(StorageCommands, ReadsFilesMadeElsewhere)
{
    const QByteArray object = QStringLiteral("{\"k\":\"银行\",\"n\":7}").toUtf8();
    struct Case {
        const char *what;
        QByteArray content;
        const char *k;   // what "k" reads as
    } cases[] = {
        {"OpenSSL, upper-case hex", opensslEncrypt(object), "银行"},
        {"OpenSSL, lower-case hex", opensslEncrypt(object).toLower(), "银行"},
        {"OpenSSL, with a line end", opensslEncrypt(object) + "\n", "银行"},
        {"plain JSON", object, "银行"},
        {"plain JSON that is no object", "{\"k\":", ""},
        {"decrypts to no object", opensslEncrypt("[\"k\"]"), ""},
        {"another key's cipher text", opensslEncrypt(object, "0123456789abcdef"), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(storeFile(kBank), c.content);
        EXPECT_EQ(run("getClientLocalStorage", {kBank, "k"}), QJsonArray{QString::fromUtf8(c.k)});
        // A number is not a string value.
        EXPECT_EQ(run("getClientLocalStorage", {kBank, "n"}), QJsonArray{""});
    }

    // The next set keeps what the plain file held and writes the store encrypted.
    writeFile(storeFile(kBank), "{\"k\":\"银行\"}");
    run("setClientLocalStorage", {kBank, "m", "1"});
    EXPECT_EQ(opensslDecrypt(fileContent(storeFile(kBank))), QStringLiteral("{\"k\":\"银行\",\"m\":\"1\"}").toUtf8());

    // A store that holds no object is replaced by one holding the new key.
    writeFile(storeFile(kBank), opensslEncrypt("[\"k\"]"));
    run("setClientLocalStorage", {kBank, "m", "2"});
    EXPECT_EQ(opensslDecrypt(fileContent(storeFile(kBank))), QByteArray("{\"m\":\"2\"}"));
}

TEST_F(StorageCommands, StoreThatDoesNotDecryptIsRemovedWithOneLineNamingTheHost)
{
    for (const QByteArray &content : {QByteArray(), QByteArray("ABC"), QByteArray("not hex at all, 32 characters!!")}) {
        SCOPED_TRACE(content.toStdString());
        writeFile(storeFile(kBank), content);
        {
            testsupport::LogCapture log;
            EXPECT_EQ(run("setClientLocalStorage", {kBank, "k", "秘密"}), QJsonArray());
            ASSERT_EQ(log.lines().size(), 1) << log.text().toStdString();
            EXPECT_TRUE(log.lines()[0].contains(kBank)) << log.text().toStdString();
            EXPECT_FALSE(log.text().contains(QStringLiteral("秘密")));
        }
        EXPECT_FALSE(QFile::exists(storeFile(kBank)));
        EXPECT_EQ(run("getClientLocalStorage", {kBank, "k"}), QJsonArray{""});
        // The next set starts a new store.
        run("setClientLocalStorage", {kBank, "k", "秘密"});
        EXPECT_EQ(opensslDecrypt(fileContent(storeFile(kBank))), QStringLiteral("{\"k\":\"秘密\"}").toUtf8());
    }
}

TEST_F(StorageCommands, HostsThatCouldNameAnotherFileAreRefused)
{
    run("setClientLocalStorage", {kBank, "k", "bank"});
    const QByteArray bankStore = fileContent(storeFile(kBank));
    const QString hostile[] = {
        QStringLiteral("x/ebank.dorvan.test"),
        QStringLiteral("../config/local_ebank.dorvan.test"),
        QStringLiteral("/ebank.dorvan.test"),
        QStringLiteral(".."),
        QStringLiteral("."),
        QStringLiteral("a\\b"),
        QStringLiteral("a\nb"),
        QStringLiteral("ebank.dorvan.test") + QChar(0) + QStringLiteral("x"),
    };
    for (const QString &host : hostile) {
        SCOPED_TRACE(host.toStdString());
        testsupport::LogCapture log;
        EXPECT_EQ(run("setClientLocalStorage", {host, "k", "evil"}), QJsonArray());
        EXPECT_EQ(run("getClientLocalStorage", {host, "k"}), QJsonArray{""});
        EXPECT_EQ(run("cleanClientLocalStorage", {host}), QJsonArray{0});
        EXPECT_FALSE(log.text().contains(QStringLiteral("evil")));
    }
    // Nothing else was written or removed, here or anywhere under the cache folder.
    EXPECT_EQ(fileContent(storeFile(kBank)), bankStore);
    EXPECT_EQ(QDir(storeFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("local_ebank.dorvan.test.json")});
    EXPECT_EQ(run("getClientLocalStorage", {kBank, "k"}), QJsonArray{"bank"});
}

// A store left as a named pipe (reading it would wait for ever) or far larger than any the
// client writes reads as missing, and the next value starts it afresh as a regular file.
TEST_F(StorageCommands, AStoreThatIsNoRegularFileOrTooLargeStartsAfresh)
{
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "a named pipe" : "200 MiB");
        QDir(storeFolder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(storeFolder()));
        if (pipe) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(storeFile(kBank)).constData(), 0600), 0);
        } else {
            QFile huge(storeFile(kBank));
            ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
            ASSERT_TRUE(huge.resize(qint64(200) << 20));
        }
        testsupport::LogCapture log;
        EXPECT_EQ(run("getClientLocalStorage", {kBank, "k"}), QJsonArray{""});
        run("setClientLocalStorage", {kBank, "k", "v"});
        EXPECT_EQ(run("getClientLocalStorage", {kBank, "k"}), QJsonArray{"v"});
        EXPECT_EQ(opensslDecrypt(fileContent(storeFile(kBank))), QByteArray("{\"k\":\"v\"}"));
        EXPECT_EQ(log.lines().filter(QStringLiteral("File not read")).size(), 2) << log.text().toStdString();
    }
    // Nor does the client write a store it would refuse to read.
    const QString large(3 << 20, QLatin1Char('x'));
    run("setClientLocalStorage", {kBank, "big", large});
    EXPECT_EQ(run("getClientLocalStorage", {kBank, "big"}), QJsonArray{""});
    EXPECT_EQ(run("getClientLocalStorage", {kBank, "k"}), QJsonArray{"v"});
}

TEST_F(StorageCommands, WithoutAUsableKeyNoStoreIsTouched)
{
    run("setClientLocalStorage", {kBank, "k", "v"});
    const QByteArray before = fileContent(storeFile(kBank));
    for (const std::string &key : {std::string(), std::string("short"), std::string("seventeen chars!!")}) {
        EXPECT_FALSE(StoreConfigByFile(storeFile(kBank), "k", "w", key));
        EXPECT_EQ(fileContent(storeFile(kBank)), before);
    }
}

}  // namespace
