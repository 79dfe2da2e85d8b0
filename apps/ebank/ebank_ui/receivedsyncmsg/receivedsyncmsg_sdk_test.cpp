// The crypto SDK commands and configuration lookups of the dispatcher, against the test build
// of our stand-in library (whose results a test can fix), with the settings' keys and a
// browser configuration written in the fresh home of the test.
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"

#include "apps/ebank/bridge/gmelibraryloader.h"
#include "apps/ebank/services/config/buildsettings.h"
#include "apps/ebank/services/config/config.h"
#include "smcrypto/sm4_text.h"
#include "platform/logger/filelogger.h"
#include "testsupport/log_capture.h"
#include "testsupport/test_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace {

const char kAppId[] = "app-1";
// A distinctive text, so that finding it in a log or in console output means that the token itself
// got there.
const char kToken[] = "tok-secret-4118";

// Hooks of the test build of the library.
struct Hooks
{
    // Makes the named library function return the given result; reset() ends this.
    void (*forceResult)(const char *function, int result) = nullptr;
    // With 1, encryption and decryption succeed but hand back an output record without data.
    void (*setNullOutput)(int on) = nullptr;
    // A running count of released output records; tests compare it before and after a call.
    int (*cleanupCalls)() = nullptr;
    void (*reset)() = nullptr;
};
// Filled once by SdkEnvironment before the first test runs; the pointers are null until then.
Hooks g_hooks;

QString logFilePath()
{
    return QDir::home().filePath(QStringLiteral("sdk-test.log"));
}

// Process-wide setup, in an order that matters: settings, then the log, then the library. The
// loader must be pointed at the test library before initialize() binds the functions.
class SdkEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Config::GetInstance()->init();
        logger::FileLogger::createInstance(QCoreApplication::instance())->setLogFile(logFilePath());
        GMELibraryLoader::m_lib.setFileName(QStringLiteral(CRYPTO_SDK_TEST_LIBRARY));
        ASSERT_TRUE(GMELibraryLoader::initialize());
        // Opening the same file again yields the library already loaded, so the hooks act on the
        // state that GMELibraryLoader's functions use. The destructor of QLibrary does not unload,
        // so the resolved addresses outlive this local.
        QLibrary library(QStringLiteral(CRYPTO_SDK_TEST_LIBRARY));
        g_hooks.forceResult = reinterpret_cast<decltype(g_hooks.forceResult)>(library.resolve("gme_test_force_result"));
        g_hooks.setNullOutput = reinterpret_cast<decltype(g_hooks.setNullOutput)>(library.resolve("gme_test_set_null_output"));
        g_hooks.cleanupCalls = reinterpret_cast<decltype(g_hooks.cleanupCalls)>(library.resolve("gme_test_cleanup_calls"));
        g_hooks.reset = reinterpret_cast<decltype(g_hooks.reset)>(library.resolve("gme_test_reset"));
        // A hook that did not resolve is a null pointer. The fatal failure here keeps the tests
        // from running and calling it.
        ASSERT_TRUE(g_hooks.forceResult && g_hooks.setNullOutput && g_hooks.cleanupCalls && g_hooks.reset);
    }
};
::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new SdkEnvironment);

// Standard output written while it lives.
class StandardOutput
{
public:
    // Redirects std::cout's buffer, so text written with printf or qDebug is not caught here.
    StandardOutput() : m_previous(std::cout.rdbuf(m_text.rdbuf())) {}
    // Without this std::cout would go on writing into a destroyed buffer. Instances that overlap
    // must end in reverse order, as each puts back the buffer it found.
    ~StandardOutput() { std::cout.rdbuf(m_previous); }
    QString text() const { return QString::fromStdString(m_text.str()); }

private:
    // Must stay declared before m_previous: members are initialised in this order, and
    // m_previous's initialiser already uses this stream's buffer.
    std::ostringstream m_text;
    std::streambuf *m_previous;
};

QByteArray sdkText(const QJsonObject &sdk)
{
    return QJsonDocument(sdk).toJson(QJsonDocument::Compact);
}

// One application's entry, under the key names that the GetZQ lookups read.
QJsonObject application(const QString &businessId, const QString &keyVersion, const QString &token)
{
    return {{QStringLiteral("BusinessID"), businessId},
            {QStringLiteral("KeyVersion"), keyVersion},
            {QStringLiteral("Token"), token}};
}

// The browser configuration text with "encList" holding the SDK text encrypted under key.
std::string browserConfig(const QByteArray &sdk, const QString &key)
{
    QJsonObject config{{QStringLiteral("baseCDN"), QStringLiteral("https://cdn.dorvan.test/")}};
    // This is the inner of two layers of encryption. writeBrowserConfig encrypts the whole text
    // again under the configuration file's key, so the SDK text is reached by decrypting twice
    // with different keys.
    config.insert(QStringLiteral("encList"), QString::fromStdString(SM4EncString(key.toStdString(), sdk.toStdString())));
    return QJsonDocument(config).toJson(QJsonDocument::Compact).toStdString();
}

// Writes the configuration file as the client keeps it: one line of cipher text.
void writeBrowserConfig(const std::string &plain, const QByteArray &tail = QByteArray())
{
    // The tail is appended after encryption and stays outside the cipher text.
    const std::string cipher = SM4EncString(BuildSettings::instance().keyConfigFile().toStdString(), plain);
    testsupport::writeFile(Config::GetBrowserConfigFilePath(), QByteArray::fromStdString(cipher) + tail);
}

void writeDefaultConfig()
{
    // Two applications: kAppId is complete, while "no-token" has a business id and key version but
    // no Token, for the case where zqInitEnv gives up without a reply.
    const QJsonObject sdk{{QLatin1String(kAppId), application(QStringLiteral("BIZ-1"), QStringLiteral("2"),
                                                              QLatin1String(kToken))},
                          {QStringLiteral("no-token"), QJsonObject{{QStringLiteral("BusinessID"), QStringLiteral("BIZ-2")},
                                                                   {QStringLiteral("KeyVersion"), QStringLiteral("1")}}}};
    writeBrowserConfig(browserConfig(sdkText(sdk), BuildSettings::instance().keyConfigFileZQ()));
}

// Sends a command by name through the dispatcher's entry point and parses the JSON reply. A
// command that leaves its result empty gives an empty array, which differs from text(QString()),
// an array holding one empty text. A reply that does not parse would also come out as an empty
// array.
QJsonArray call(receivedSyncMsg &dispatcher, const char *name, const QList<QVariant> &args = {})
{
    std::wstring reply;
    dispatcher.OnProcessMessageReceived(name, args, true, reply);
    return QJsonDocument::fromJson(QString::fromStdWString(reply).toUtf8()).array();
}

QJsonArray text(const QString &value)
{
    return QJsonArray{value};
}

// Reads the file anew at each call, so it includes the records of commands run just before.
QString logText()
{
    return QString::fromUtf8(testsupport::fileContent(logFilePath()));
}

// A command's failure: its reply text and its log record.
struct ErrorCase
{
    const char *name;
    QList<QVariant> args;
    const char *reply;
    const char *record;
};

// Each test gets its own dispatcher, so no business id, key version or token carries over. The
// settings, the files in the home folder and the library are shared by the process, which is why
// SetUp resets part of them and why tests that change the rest put it back.
class SdkCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_hooks.reset();
        // Tests start without a browser configuration; those that need one write it themselves.
        QFile::remove(Config::GetBrowserConfigFilePath());
        // The old log is removed before the logger is pointed at the path again, so a record found
        // by logText() comes from the current test.
        QFile::remove(logFilePath());
        logger::FileLogger::instance()->setLogFile(logFilePath());
    }
    void TearDown() override
    {
        // Ends forced results and null output even when a test stopped early at a failed ASSERT.
        g_hooks.reset();
        // Nothing secret reaches the log.
        EXPECT_FALSE(logText().contains(QLatin1String(kToken)));
    }
    receivedSyncMsg dispatcher{nullptr, nullptr};
};

}  // namespace

TEST(SdkConfiguration, LookupsTakeTheApplicationsNonEmptyTexts)
{
    // A1 mixes the cases within one entry: a usable text, an empty text, and a number, which is
    // not converted to "5" but reads as empty.
    const QByteArray sdk = R"({"A1": {"BusinessID": "b", "KeyVersion": "", "Token": 5}, "A2": "text",
                               "A3": {"BusinessID": "c", "KeyVersion": "v3", "Token": "t3"}})";
    struct Case {
        const char *sdk;
        const char *appId;
        const char *businessId, *keyVersion, *token;
    };
    // Besides the inexact names, an empty application name, a root that is an array (the name "0"
    // does not index it) and text that is not JSON all read as empty.
    const Case cases[] = {
        {sdk.constData(), "A1", "b", "", ""},
        {sdk.constData(), "a1", "", "", ""},   // names match exactly
        {sdk.constData(), "A1 ", "", "", ""},
        {sdk.constData(), "A2", "", "", ""},   // an entry that is no object
        {sdk.constData(), "A3", "c", "v3", "t3"},
        {sdk.constData(), "", "", "", ""},
        {"[{\"BusinessID\": \"b\"}]", "0", "", "", ""},
        {"not json", "A1", "", "", ""},
        {"", "A1", "", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(receivedSyncMsg::GetZQBusinessID(c.sdk, c.appId), c.businessId) << c.appId;
        EXPECT_EQ(receivedSyncMsg::GetZQKeyVersion(c.sdk, c.appId), c.keyVersion) << c.appId;
        EXPECT_EQ(receivedSyncMsg::GetZQToken(c.sdk, c.appId), c.token) << c.appId;
    }
}

TEST(SdkConfiguration, EncListDecryptsUnderTheSdkKeyOnly)
{
    const QString sdkKey = BuildSettings::instance().keyConfigFileZQ();
    const QString configKey = BuildSettings::instance().keyConfigFile();
    // SM4 takes a 128-bit key, which is 16 characters of one byte each.
    ASSERT_EQ(sdkKey.size(), 16);
    const QByteArray sdk = R"({"A1":{"BusinessID":"b"}})";
    struct Case {
        const char *what;
        std::string config;
        // "?" marks the row whose decrypted bytes are not fixed; that row is judged by what a
        // lookup finds in them.
        std::string expected;
    };
    const Case cases[] = {
        {"under the SDK key", browserConfig(sdk, sdkKey), sdk.toStdString()},
        // Under another key it decrypts to bytes that are no JSON (or to nothing).
        {"under another key", browserConfig(sdk, configKey), "?"},
        {"empty encList", R"({"encList": ""})", ""},
        {"encList a number", R"({"encList": 5})", ""},
        {"no encList", R"({"baseCDN": "x"})", ""},
        {"a JSON array", "[" + browserConfig(sdk, sdkKey) + "]", ""},
        {"not JSON", "encList", ""},
    };
    for (const Case &c : cases) {
        const std::string sdkText = receivedSyncMsg::GetZQConfigInfo(c.config);
        // Whatever the wrong key yields, it must not produce a business id. The other rows compare
        // the SDK text exactly, including the array row, whose inner object would decrypt
        // correctly but is not the root.
        if (c.expected == "?")
            EXPECT_EQ(receivedSyncMsg::GetZQBusinessID(sdkText, "A1"), "") << c.what;
        else
            EXPECT_EQ(sdkText, c.expected) << c.what;
    }
}

TEST_F(SdkCommands, GetBrowserConfigHandsThePlainConfiguration)
{
    {
        StandardOutput out;
        // With no file the reply still holds one value, an empty text, because getBrowserConfig
        // sets its result whatever it reads.
        EXPECT_EQ(call(dispatcher, "getBrowserConfig"), text(QString()));
        EXPECT_EQ(out.text(), QStringLiteral("读取文件失败\n"));
    }
    // The Chinese text checks that UTF-8 survives both the encrypted file and the conversion to
    // the wide reply.
    const std::string plain = R"({"baseCDN":"https://cdn.dorvan.test/","note":"网银"})";
    writeBrowserConfig(plain);
    StandardOutput out;
    // The argument is ignored.
    EXPECT_EQ(call(dispatcher, "getBrowserConfig", {1}), text(QString::fromStdString(plain)));
    EXPECT_FALSE(out.text().contains(QStringLiteral("cdn.dorvan.test")));
}

TEST_F(SdkCommands, IsSupportZqIsFalseOnlyForEmptyOrExactlyFalse)
{
    Config *config = Config::GetInstance();
    EXPECT_EQ(call(dispatcher, "isSupportZQ"), QJsonArray{false});  // as every start writes it
    // The comparison is with the exact text "false", so other spellings and even "0" count as
    // supported.
    const std::pair<const char *, bool> cases[] = {
        {"true", true}, {"FALSE", true}, {"False", true}, {"0", true}, {"", false}, {"false", false}};
    for (const auto &c : cases) {
        config->setItem(QStringLiteral("isSupportZQ"), QLatin1String(c.first));
        EXPECT_EQ(call(dispatcher, "isSupportZQ"), QJsonArray{c.second}) << c.first;
    }
    // The setting outlives this test, and the last test in this fixture expects it to be false.
    config->setItem(QStringLiteral("isSupportZQ"), QStringLiteral("false"));
}

TEST_F(SdkCommands, InitEnvFailures)
{
    // Both captures last for the whole test, because the checks at its end look through the output
    // of all the commands above.
    StandardOutput out;
    testsupport::LogCapture debug;
    EXPECT_EQ(call(dispatcher, "zqInitEnv"), text(QStringLiteral("zqInitEnv error: 缺少参数")));
    // A null string converts to an empty application id, which is refused before the configuration
    // is read.
    EXPECT_EQ(call(dispatcher, "zqInitEnv", {QString()}), text(QStringLiteral("zqInitEnv error: 输入参数为空")));
    EXPECT_EQ(call(dispatcher, "zqInitEnv", {kAppId}), text(QStringLiteral("zqInitEnv error: strPlainText 为空")));
    // A configuration file that ends with a line break reads as empty.
    writeDefaultConfig();
    // Apart from the added line break this is the valid file just written, so the break alone
    // causes the failure.
    testsupport::writeFile(Config::GetBrowserConfigFilePath(),
                           testsupport::fileContent(Config::GetBrowserConfigFilePath()) + "\n");
    EXPECT_EQ(call(dispatcher, "zqInitEnv", {kAppId}), text(QStringLiteral("zqInitEnv error: strPlainText 为空")));
    // This file decrypts properly but has no "encList", so the failure moves on to the second
    // stage, the SDK text.
    writeBrowserConfig(R"({"baseCDN":"x"})");
    EXPECT_EQ(call(dispatcher, "zqInitEnv", {kAppId}), text(QStringLiteral("zqInitEnv error: strPlainTextZQ 为空")));

    // An unknown application or an entry without token: no reply value, nothing else.
    writeDefaultConfig();
    // zqInitEnv returns without setting a result when one of the three looked-up values is empty,
    // so the page gets an empty array and not an error text.
    EXPECT_EQ(call(dispatcher, "zqInitEnv", {QStringLiteral("unknown")}), QJsonArray());
    EXPECT_EQ(call(dispatcher, "zqInitEnv", {QStringLiteral("no-token")}), QJsonArray());
    // The id and key version are printed before the check for empty values, so they appear
    // although the command stops there. The token is not printed.
    EXPECT_TRUE(out.text().contains(QStringLiteral("strBusinessID >>>BIZ-2\nstrKeyVersion >>>1\n"))) << out.text().toStdString();
    // The entry's business id and key version are kept with its empty token, which the library refuses.
    EXPECT_EQ(call(dispatcher, "zqSetAppKey"), text(QStringLiteral("zqSetAppKey error: 错误码为1001")));

    // The library's error numbers, negative ones with their sign.
    for (int number : {7, -3}) {
        // The lookups and the emptying of the data folder have already run when the library call
        // returns this number.
        g_hooks.forceResult("sse_api_mac_init", number);
        EXPECT_EQ(call(dispatcher, "zqInitEnv", {kAppId}),
                  text(QStringLiteral("zqInitEnv error: 错误码为") + QString::number(number)));
    }

    // The records are matched together with the " (OnProcessMessageReceived@" that follows them,
    // which fixes where the text ends: "number :7" cannot be satisfied by a longer number such as
    // 71.
    const QString log = logText();
    for (const char *record : {"zqInitEnv error: missing parameter", "zqInitEnv error: input null",
                               "zqInitEnv error: strPlainText is nil", "zqInitEnv error: strPlainTextZQ is nil",
                               "call GMELibraryLoader::sse_api_mac_init", "zqInitEnv error number :7",
                               "zqInitEnv error number :-3", "zqSetAppKey error number :1001"})
        EXPECT_TRUE(log.contains(QLatin1String(record) + QStringLiteral(" (OnProcessMessageReceived@"))) << record;
    EXPECT_TRUE(debug.lines().contains(QStringLiteral("zqInitEnv error: 错误码为7")));
    EXPECT_FALSE(out.text().contains(QLatin1String(kToken)));
    EXPECT_FALSE(debug.text().contains(QLatin1String(kToken)));
}

TEST_F(SdkCommands, InitEnvEmptiesTheDataFolderOfFilesAndInitialisesTheLibrary)
{
    const QString folder = Config::GetCachePath() + QStringLiteral("/sse");
    // Removes the folder with its sub-folders, so that the first call has to create it.
    QDir(folder).removeRecursively();
    writeDefaultConfig();
    testsupport::LogCapture debug;
    // No folder yet: it is made.
    EXPECT_EQ(call(dispatcher, "zqInitEnv", {kAppId, QStringLiteral("/ignored/data/path")}), QJsonArray{0});
    // The folder comes from Config::GetCachePath(); the path passed as second argument plays no
    // part.
    EXPECT_TRUE(QFileInfo(folder).isDir());

    for (const char *name : {"old.dat", ".hidden", "sub/kept.dat"})
        testsupport::writeFile(folder + QLatin1Char('/') + QLatin1String(name), "x");
    // The link points at a file that must survive, which tells removing the link apart from
    // removing its target.
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/sub/kept.dat"), folder + QStringLiteral("/link")));
    // Taken after the first initialisation, so it also lists what the library wrote there.
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);

    // A second window empties it again.
    receivedSyncMsg second(nullptr, nullptr);
    // The folder depends on the cache path and not on the dispatcher, so a second one empties what
    // the first one's initialisation left.
    EXPECT_EQ(call(second, "zqInitEnv", {kAppId}), QJsonArray{0});
    for (const QString &name : {QStringLiteral("old.dat"), QStringLiteral(".hidden"), QStringLiteral("link")}) {
        // For "link", exists() follows the link. As its target is still there, checked below,
        // false means that the link itself is gone.
        EXPECT_FALSE(QFileInfo(folder + QLatin1Char('/') + name).exists()) << name.toStdString();
        EXPECT_TRUE(debug.lines().contains(QStringLiteral("File removed: ") + folder + QLatin1Char('/') + name))
            << debug.text().toStdString();
    }
    // Covers both the sub-folder, which is not entered, and the target of the removed link.
    EXPECT_EQ(testsupport::fileContent(folder + QStringLiteral("/sub/kept.dat")), QByteArray("x"));
    // What is there now is the library's own record.
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        EXPECT_TRUE(name.endsWith(QStringLiteral(".state"))) << name.toStdString();
    // old.dat, .hidden and link make three, and at least one library file makes four. This shows
    // that the library had left a file to clear before the second call.
    EXPECT_TRUE(before.size() >= 4);
    EXPECT_TRUE(debug.lines().contains(QStringLiteral("zqInitEnv success")));
    EXPECT_TRUE(logText().contains(QStringLiteral("zqInitEnv success (OnProcessMessageReceived@")));
}

TEST_F(SdkCommands, EncryptThenDecryptRoundTrip)
{
    writeDefaultConfig();
    ASSERT_EQ(call(dispatcher, "zqInitEnv", {kAppId}), QJsonArray{0});
    // Before the key is set up the library answers with its error number.
    EXPECT_EQ(call(dispatcher, "zqenEncryptByAppKey", {QStringLiteral("x")}),
              text(QStringLiteral("zqenEncryptByAppKey error: 错误码为1003")));
    // The arguments are ignored: the key is set up from the id, key version and token that
    // zqInitEnv kept.
    EXPECT_EQ(call(dispatcher, "zqSetAppKey", {1, 2, 3}), QJsonArray{0});

    StandardOutput out;
    const QString data = QStringLiteral("转账 100.00 元 to 6222-0001");
    const QJsonArray encrypted = call(dispatcher, "zqenEncryptByAppKey", {data});
    ASSERT_EQ(encrypted.size(), 1);
    const QString packet = encrypted.at(0).toString();
    // "001" is the text that the encryption command passes to the library along with the business
    // id.
    EXPECT_TRUE(packet.startsWith(QStringLiteral("001")));
    EXPECT_EQ(call(dispatcher, "zqenDecryptByAppKey", {packet}), text(data));
    // Checked after both directions have run, so it covers the plain text as input and as output.
    // Encryption prints just the length of its result.
    EXPECT_FALSE(out.text().contains(data));
    EXPECT_FALSE(out.text().contains(packet));
    EXPECT_TRUE(out.text().contains(QStringLiteral("zqenEncryptByAppKey ret= 0\n")));
    EXPECT_TRUE(out.text().contains(QStringLiteral("zqenDecryptByAppKey ret= 0\n")));

    // Called as the page objects declare them, (business id, data): the data is what is
    // encrypted and decrypted, never the id; an empty data is refused, not the id used instead.
    const QJsonArray byId = call(dispatcher, "zqenEncryptByAppKey", {QStringLiteral("BIZ-1"), data});
    ASSERT_EQ(byId.size(), 1);
    EXPECT_TRUE(byId.at(0).toString().startsWith(QStringLiteral("001")));
    EXPECT_EQ(call(dispatcher, "zqenDecryptByAppKey", {QStringLiteral("BIZ-1"), byId.at(0).toString()}), text(data));
    // A packet made with two arguments decrypts when passed alone, and the next line tries the
    // reverse: the number of arguments chooses where the data is read, not how it is processed.
    EXPECT_EQ(call(dispatcher, "zqenDecryptByAppKey", {byId.at(0).toString()}), text(data));
    EXPECT_EQ(call(dispatcher, "zqenDecryptByAppKey", {QStringLiteral("BIZ-1"), packet}), text(data));
    // Two arguments select the second one even when it is empty, so the command fails instead of
    // encrypting "BIZ-1".
    EXPECT_EQ(call(dispatcher, "zqenEncryptByAppKey", {QStringLiteral("BIZ-1"), QString()}),
              text(QStringLiteral("zqenEncryptByAppKey error: 输入参数为空")));

    QString changed = packet;
    // Picks a character that surely differs from the present one: "0" becomes "1" and anything
    // else becomes "0". Writing a fixed character could leave the packet unchanged. Index 10 lies
    // past the "001" at the start.
    changed[10] = changed[10] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    EXPECT_EQ(call(dispatcher, "zqenDecryptByAppKey", {changed}),
              text(QStringLiteral("zqenDecryptByAppKey error: 错误码为1007")));

    const ErrorCase cases[] = {
        {"zqenEncryptByAppKey", {}, "zqenEncryptByAppKey error: 缺少参数", "zqenEncryptByAppKey error: missing parameter"},
        {"zqenEncryptByAppKey", {QString()}, "zqenEncryptByAppKey error: 输入参数为空", "zqenEncryptByAppKey error: input nil"},
        {"zqenDecryptByAppKey", {}, "zqenDecryptByAppKey error: 缺少参数", "zqenDecryptByAppKey error: missing parameter"},
        {"zqenDecryptByAppKey", {QString()}, "zqenDecryptByAppKey error: 输入参数为空", "zqenDecryptByAppKey error: input nil"},
    };
    for (const ErrorCase &c : cases) {
        EXPECT_EQ(call(dispatcher, c.name, c.args), text(QString::fromUtf8(c.reply))) << c.reply;
        EXPECT_TRUE(logText().contains(QString::fromUtf8(c.record))) << c.record;
    }
    // The data commands log "number:" without the space that zqInitEnv and zqSetAppKey put before
    // the colon.
    EXPECT_TRUE(logText().contains(QStringLiteral("zqenDecryptByAppKey error number:1007")));
}

TEST_F(SdkCommands, OutputRecordIsReleasedAlsoWithoutData)
{
    writeDefaultConfig();
    ASSERT_EQ(call(dispatcher, "zqInitEnv", {kAppId}), QJsonArray{0});
    ASSERT_EQ(call(dispatcher, "zqSetAppKey"), QJsonArray{0});
    // Made while the library still returns data, because decryption below needs a genuine packet
    // to succeed.
    const QString packet = call(dispatcher, "zqenEncryptByAppKey", {QStringLiteral("x")}).at(0).toString();

    g_hooks.setNullOutput(1);
    for (const char *name : {"zqenEncryptByAppKey", "zqenDecryptByAppKey"}) {
        const int before = g_hooks.cleanupCalls();
        // Comparing with a std::string compares the characters, not the pointers. The reply is an
        // empty array because success without data leaves the result unset.
        EXPECT_EQ(call(dispatcher, name, {name == std::string("zqenEncryptByAppKey") ? QStringLiteral("x") : packet}),
                  QJsonArray()) << name;
        // Exactly one release for each successful call: none would leak the record, and two would
        // release it twice.
        EXPECT_EQ(g_hooks.cleanupCalls(), before + 1) << name;
    }
    // After a library error the record is neither read nor released.
    g_hooks.forceResult("sse_gme2_business_key_enc", 5);
    const int before = g_hooks.cleanupCalls();
    EXPECT_EQ(call(dispatcher, "zqenEncryptByAppKey", {QStringLiteral("x")}),
              text(QStringLiteral("zqenEncryptByAppKey error: 错误码为5")));
    // The failure returns before the cleanup call, so the count stays where it was.
    EXPECT_EQ(g_hooks.cleanupCalls(), before);
}

TEST_F(SdkCommands, HmacThenVerify)
{
    writeDefaultConfig();
    ASSERT_EQ(call(dispatcher, "zqInitEnv", {kAppId}), QJsonArray{0});
    ASSERT_EQ(call(dispatcher, "zqSetAppKey"), QJsonArray{0});

    // This text has 22 characters but 26 bytes in UTF-8, as each of the two Chinese characters
    // takes three. The length in the debug line is the byte count.
    const QString data = QStringLiteral("payee=张三&amount=100.00");
    testsupport::LogCapture debug;
    const QJsonArray mac = call(dispatcher, "zqenSm3Hmac", {data});
    ASSERT_EQ(mac.size(), 1);
    // An SM3 digest has 256 bits, that is 32 bytes, written as two hexadecimal digits each.
    EXPECT_EQ(mac.at(0).toString().size(), 64);
    const QString macText = mac.at(0).toString();
    // Verification replies with the text "0", while zqInitEnv and zqSetAppKey report success with
    // the number 0.
    EXPECT_EQ(call(dispatcher, "zqHMacVerify", {data, macText}), text(QStringLiteral("0")));
    QString changed = data;
    // Changes the case of one letter, so data of the same length must fail against the old value.
    changed[0] = QLatin1Char('P');
    EXPECT_EQ(call(dispatcher, "zqHMacVerify", {changed, macText}),
              text(QStringLiteral("zqHMacVerify error: 错误码为1007")));
    // The debug lines carry the input's length, never the input.
    EXPECT_TRUE(debug.lines().contains(QStringLiteral("zqenSm3Hmac indata >>> %1 bytes").arg(data.toUtf8().size())))
        << debug.text().toStdString();
    EXPECT_TRUE(debug.lines().contains(QStringLiteral("zqenSm3Hmac ret=0")));
    EXPECT_FALSE(debug.text().contains(data));

    const ErrorCase cases[] = {
        {"zqenSm3Hmac", {}, "zqenSm3Hmac error: 缺少参数", "zqenSm3Hmac error: missing parameter"},
        {"zqenSm3Hmac", {QString()}, "zqenSm3Hmac error: 输入参数为空", "zqenSm3Hmac error: input nil"},
        {"zqHMacVerify", {data}, "zqHMacVerify error: 缺少参数", "zqHMacVerify error: missing parameter"},
        {"zqHMacVerify", {data, QString()}, "zqHMacVerify error: 输入参数为空", "zqHMacVerify error: input nil"},
        {"zqHMacVerify", {QString(), macText}, "zqHMacVerify error: 输入参数为空", "zqHMacVerify error: input nil"},
    };
    for (const ErrorCase &c : cases) {
        // A new capture for each case, so that a debug line from an earlier case cannot satisfy
        // the check below.
        testsupport::LogCapture lines;
        EXPECT_EQ(call(dispatcher, c.name, c.args), text(QString::fromUtf8(c.reply)))
            << c.reply;
        EXPECT_TRUE(logText().contains(QString::fromUtf8(c.record))) << c.record;
        // Only the empty data of zqenSm3Hmac gives no debug line of its reply.
        const bool emptyHmacData = c.name == std::string("zqenSm3Hmac") && !c.args.isEmpty();
        EXPECT_EQ(lines.lines().contains(QString::fromUtf8(c.reply)), !emptyHmacData) << c.reply;
    }
    g_hooks.forceResult("gme_sm3_hmac", 9);
    EXPECT_EQ(call(dispatcher, "zqenSm3Hmac", {data}), text(QStringLiteral("zqenSm3Hmac error: 错误码为9")));
    EXPECT_TRUE(logText().contains(QStringLiteral("zqenSm3Hmac error number:9")));
}

TEST_F(SdkCommands, WithoutTheLibraryEveryLibraryCommandSaysSo)
{
    writeDefaultConfig();
    // Unloading clears the bound functions, which is what bound() tests before each library call.
    GMELibraryLoader::unload();
    // The arguments must pass the checks that come before bound(), or the reply would be about
    // missing or empty input. zqInitEnv reaches it last, after reading the configuration, and
    // therefore needs the file written above.
    const std::pair<const char *, QList<QVariant>> calls[] = {
        {"zqInitEnv", {kAppId}},
        {"zqSetAppKey", {}},
        {"zqenEncryptByAppKey", {QStringLiteral("x")}},
        {"zqenDecryptByAppKey", {QStringLiteral("001AB")}},
        {"zqenSm3Hmac", {QStringLiteral("x")}},
        {"zqHMacVerify", {QStringLiteral("x"), QStringLiteral("AB")}},
    };
    for (const auto &c : calls) {
        testsupport::LogCapture debug;
        EXPECT_EQ(call(dispatcher, c.first, c.second),
                  text(QLatin1String(c.first) + QStringLiteral(" error: crypto library not loaded")));
        // bound() sets the reply without using fail(), so this error appears neither as a debug
        // line nor, as checked after the loop, in the log.
        EXPECT_FALSE(debug.text().contains(QStringLiteral("not loaded")));
    }
    EXPECT_FALSE(logText().contains(QStringLiteral("not loaded")));
    // This command reads a setting and needs no library.
    EXPECT_EQ(call(dispatcher, "isSupportZQ"), QJsonArray{false});

    // The binding is shared by the whole process, so it has to be restored for tests that run
    // afterwards.
    ASSERT_TRUE(GMELibraryLoader::initialize());
}
