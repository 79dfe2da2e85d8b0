// Settings and configuration commands through the dispatcher, on a first-run settings file
// in the test's fresh home.
#include "apps/ebank/ebank_ui/receivedsyncmsg/dispatcherfixture_test.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/folderchooser.h"
#include "apps/ebank/services/config/buildsettings.h"
#include "apps/ebank/services/language/language.h"
#include "platform/autostart/autostart.h"
#include "testsupport/test_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

using namespace dispatchertest;

namespace {

// Sends settings commands by name through the inherited dispatcher fixture and compares each reply
// text, along with the stored value, log lines or file that the command leaves behind. Some tests
// go in through a setter and look at the settings directly; others write the settings or the
// configuration file first and let a getter read them. The settings file, the application
// configuration file and the autostart entry are shared by all tests here, so the fixture clears
// them after each one. The language and the folder chooser lie outside that cleanup, and the tests
// that change them deal with them themselves.
const std::wstring kTrue = L"[\n    true\n]\n";
const std::wstring kFalse = L"[\n    false\n]\n";

// Replies are compared as whole texts, so the line breaks and the four-space indent count:
// numberReply(2) is "[", then "    2", then "]", each ending its line.
std::wstring numberReply(int n)
{
    return L"[\n    " + std::to_wstring(n) + L"\n]\n";
}

// Reads past the dispatcher to show the raw text of a setting, which can differ from the reply: a
// stored "0" for QuitMode is answered as the number 0.
QString stored(const char *key)
{
    return Config::GetInstance()->getItem(QString::fromLatin1(key));
}

class SettingsCommandsTest : public DispatcherTest
{
protected:
    void TearDown() override
    {
        // Every test starts from a first-run settings file.
        QFile::remove(DataPaths::settingsFile());
        // A leftover checkUpdateUrl would replace the built-in interface domain that CommandTable
        // expects.
        QFile::remove(DataPaths::appConfigFile());
        // StartAtLoginWritesAndRemovesTheAutostartEntry asserts at its start that no entry exists,
        // so one left by another test would stop it.
        autostart::disable();
    }
};

}  // namespace

// Each row gives a command, its arguments, the expected reply, the signal expected and the error
// line expected. Rows depend on those before them. The quit mode rows pin how arguments are read:
// true and "true" give 1, while "TRUE" and 1.0 give 0. A setter called without arguments leaves
// the value alone, as the getStartup after the empty setStartup shows.
TEST_F(SettingsCommandsTest, CommandTable)
{
    const BuildSettings &build = BuildSettings::instance();
    // These conditions come first because the table takes its expected replies from the same build
    // settings: with an empty origin or software key, a getter that answers nothing would still
    // match.
    ASSERT_TRUE(build.defaultInterfaceDomain().endsWith(QLatin1String("/upgrade/gmapi/api/v2/")));
    ASSERT_TRUE(build.checkNetBankUrlPre().endsWith(QLatin1String("/pbank/")));
    ASSERT_FALSE(build.ebankingOrigin().isEmpty());
    ASSERT_FALSE(build.softwareKey().isEmpty());
    const QString downloads = DataPaths::homeFolder() + QStringLiteral("/Downloads");
    const QString x = QStringLiteral("x");

    // In order: the setters' effects show in the getters after them.
    runTable({
        {"getInitUrl", {}, kEmptyReply, nullptr, {}},
        {"getProfile", {}, textReply(QString()), nullptr, {}},
        {"getNotifies", {x}, textReply(QString()), nullptr, {}},
        {"getVersionName", {}, textReply(QStringLiteral("1.0.0.0")), nullptr, {}},
        {"getVersion", {}, numberReply(2), nullptr, {}},
        {"getGMSSLFlag", {}, textReply(QStringLiteral("false")), nullptr, {}},
        {"getSoftwareKey", {}, textReply(build.softwareKey()), nullptr, {}},
        {"getLoginDomain", {}, textReply(build.ebankingOrigin()), nullptr, {}},
        {"getDownCertDomain", {}, textReply(build.ebankingOrigin()), nullptr, {}},
        {"getInterfaceDomain", {}, textReply(build.defaultInterfaceDomain()), nullptr, {}},
        {"getHomePageUrl", {}, textReply(build.checkNetBankUrlPre()), nullptr, {}},
        {"softwareKey", {}, textReply(QString()), nullptr, {}},
        {"getAuthToken", {}, textReply(QString()), nullptr, {}},
        {"getDownloadPath", {}, textReply(downloads), nullptr, {}},

        {"getStartup", {}, kFalse, nullptr, {}},
        {"setStartup", {true}, kEmptyReply, nullptr, {}},
        {"getStartup", {}, kTrue, nullptr, {}},
        {"setStartup", {}, kEmptyReply, nullptr, kMissingArguments + QStringLiteral("setStartup need 1 arguments ()")},
        {"getStartup", {}, kTrue, nullptr, {}},
        {"setStartup", {QStringLiteral("false")}, kEmptyReply, nullptr, {}},
        {"getStartup", {}, kFalse, nullptr, {}},

        {"getQuitMode", {}, numberReply(0), nullptr, {}},  // first run: stored as false
        {"setQuitMode", {true}, kEmptyReply, nullptr, {}},
        {"getQuitMode", {}, numberReply(1), nullptr, {}},
        {"setQuitMode", {QStringLiteral("TRUE")}, kEmptyReply, nullptr, {}},
        {"getQuitMode", {}, numberReply(0), nullptr, {}},
        {"setQuitMode", {QStringLiteral("true")}, kEmptyReply, nullptr, {}},
        {"getQuitMode", {}, numberReply(1), nullptr, {}},
        {"setQuitMode", {1.0}, kEmptyReply, nullptr, {}},
        {"getQuitMode", {}, numberReply(0), nullptr, {}},
        {"setQuitMode", {}, kEmptyReply, nullptr, kMissingArguments + QStringLiteral("setQuitMode need 1 arguments ()")},

        {"getCheckUpdate", {}, kTrue, nullptr, {}},  // first run: 1
        {"setCheckUpdate", {0.0}, kEmptyReply, nullptr, {}},
        {"getCheckUpdate", {}, kFalse, nullptr, {}},
        {"setCheckUpdate", {}, kEmptyReply, nullptr, {}},  // nothing changes
        {"getCheckUpdate", {}, kFalse, nullptr, {}},
        {"setCheckUpdate", {1.0}, kEmptyReply, nullptr, {}},
        {"getCheckUpdate", {}, kTrue, nullptr, {}},
        {"checkUpdate", {}, kEmptyReply, "goToUpdate", {}},

        {"getMasterNoMode", {}, textReply(QStringLiteral("false")), nullptr, {}},
        {"setMasterNoMode", {true}, kEmptyReply, nullptr, {}},
        {"getMasterNoMode", {}, textReply(QStringLiteral("true")), nullptr, {}},
        {"setMasterNoMode", {3.0}, kEmptyReply, nullptr, {}},
        {"getMasterNoMode", {}, textReply(QStringLiteral("3")), nullptr, {}},
        {"setMasterNoMode", {}, kEmptyReply, nullptr, kMissingArguments + QStringLiteral("setMasterNoMode need 1 arguments ()")},

        {"getLanguage", {}, textReply(QString()), nullptr, {}},
        {"setLanguage", {QStringLiteral("en")}, kEmptyReply, nullptr, {}},
        {"getLanguage", {}, textReply(QStringLiteral("en")), nullptr, {}},
        {"setLanguage", {}, kEmptyReply, nullptr, {}},
    });
    // What the last effective setters left: 1.0 for the quit mode became "0", 1.0 for the update
    // check became "1". The startup mode is kept as a word, not a digit.
    EXPECT_EQ(stored("QuitMode"), QStringLiteral("0"));
    EXPECT_EQ(stored("checkUpdate"), QStringLiteral("1"));
    EXPECT_EQ(stored("startupMode"), QStringLiteral("false"));
    // The language takes effect at once, in the owning window's title too.
    EXPECT_EQ(Language::currentLanguage(), QStringLiteral("en"));
    // Without this check, an empty title would equal an empty translation and the next line would
    // pass.
    EXPECT_FALSE(window.windowTitle().isEmpty());
    EXPECT_EQ(window.windowTitle(), Language::GetTranslation(QStringLiteral("clientsetting")));
    // TearDown does not touch the language, so "en" would carry over into later tests of the same
    // process.
    Language::setCurrentLanguage(QStringLiteral("gb"));
}

// The values are written straight to the settings, so the getters must look them up when called. A
// stored address takes the place of the built-in home page that CommandTable sees.
TEST_F(SettingsCommandsTest, ValuesStoredElsewhereAreReadBack)
{
    Config &config = *Config::GetInstance();
    config.setItem(QStringLiteral("softwareKey"), QStringLiteral("PAGEKEY"));
    config.setItem(QStringLiteral("address"), QStringLiteral("https://ebank.example.test/首页"));
    config.setItem(QStringLiteral("AuthToken"), QStringLiteral("tok-5f1e9a"));
    // Capturing starts after the token is stored, so the check below covers the reading commands
    // only.
    testsupport::LogCapture log;
    EXPECT_EQ(run("softwareKey"), textReply(QStringLiteral("PAGEKEY")));
    EXPECT_EQ(run("getHomePageUrl"), textReply(QStringLiteral("https://ebank.example.test/首页")));
    EXPECT_EQ(run("getAuthToken"), textReply(QStringLiteral("tok-5f1e9a")));
    EXPECT_FALSE(log.text().contains(QLatin1String("tok-5f1e9a"))) << log.text().toStdString();

    // The download folder: two characters or more, else the home folder's "Downloads".
    const QString downloads = DataPaths::homeFolder() + QStringLiteral("/Downloads");
    // Both sides of the length limit: "/" has one character and falls back to the home folder's
    // Downloads, "/d" has two and is returned as it stands.
    const struct {
        const char *setting;
        QString reply;
    } folders[] = {{"/", downloads}, {"", downloads}, {"/d", QStringLiteral("/d")}, {"/下载/银行", QStringLiteral("/下载/银行")}};
    for (const auto &f : folders) {
        config.setItem(QStringLiteral("downloadPath"), QString::fromUtf8(f.setting));
        EXPECT_EQ(run("getDownloadPath"), textReply(f.reply)) << f.setting;
        // The fallback is only an answer: with "/" stored, the reply names Downloads while the
        // setting stays "/".
        EXPECT_EQ(stored("downloadPath"), QString::fromUtf8(f.setting));  // not changed by reading
    }
}

TEST_F(SettingsCommandsTest, InterfaceDomainComesFromTheApplicationConfigurationWhenItHasOne)
{
    const struct {
        QByteArray configJson;  // empty: no file
        QString reply;          // empty: the built-in default
    } cases[] = {
        {"{\"checkUpdateUrl\": \"https://update.example.test/api/\"}", QStringLiteral("https://update.example.test/api/")},
        {"{\"checkUpdateUrl\": \"\"}", QStringLiteral("")},
        {"{\"version\": \"2\"}", QString()},
        {"[\"checkUpdateUrl\"]", QString()},
        {"not json", QString()},
    };
    for (const auto &c : cases) {
        // The file changes between calls within one test, so the command has to follow its present
        // content rather than a value read once.
        testsupport::writeFile(DataPaths::appConfigFile(), c.configJson);
        // isNull, not isEmpty: QStringLiteral("") is empty but not null, so a checkUpdateUrl of ""
        // is expected back as "". The missing key, the array and the text that is no JSON carry a
        // null QString and expect the default.
        const QString expected =
            c.reply.isNull() ? BuildSettings::instance().defaultInterfaceDomain() : c.reply;
        EXPECT_EQ(run("getInterfaceDomain"), textReply(expected)) << c.configJson.toStdString();
    }
}

TEST_F(SettingsCommandsTest, StartAtLoginWritesAndRemovesTheAutostartEntry)
{
    const QString entry = autostart::entryFilePath();
    ASSERT_FALSE(QFileInfo::exists(entry));
    run("setStartup", {true});
    // The entry must start the running executable, here the test program itself.
    EXPECT_EQ(testsupport::fileContent(entry), autostart::entryText(QCoreApplication::applicationFilePath()));
    run("setStartup", {0.0});
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_EQ(stored("startupMode"), QStringLiteral("false"));
}

// The substitute chooser keeps the callback instead of answering, so the test plays the user and
// decides when the choice arrives.
TEST_F(SettingsCommandsTest, SelectDownloadPathAnswersWhenTheUserHasChosen)
{
    QString caption;
    QString start;
    ebank_ui::FolderChosen pending;
    const ebank_ui::FolderChooser previous =
        ebank_ui::SetFolderChooser([&](const QString &c, const QString &s, ebank_ui::FolderChosen done) {
            caption = c;
            start = s;
            pending = std::move(done);
        });
    // A recognisable earlier value, to tell a setting left alone from one that was rewritten.
    Config::GetInstance()->setItem(QStringLiteral("downloadPath"), QStringLiteral("/before"));

    // While the chooser is open the call has no reply and the thread serves other calls.
    EXPECT_EQ(run("selectDownloadPath"), L"untouched");
    EXPECT_EQ(caption, QStringLiteral("选择目录"));
    // The chooser opens at the home folder even though "/before" is stored.
    EXPECT_EQ(start, DataPaths::homeFolder());
    ASSERT_TRUE(pending);
    EXPECT_EQ(run("getDownloadPath"), textReply(QStringLiteral("/before")));
    EXPECT_TRUE(context.lateReplies.empty());

    {
        testsupport::LogCapture log;
        pending(QString());  // cancelled
        EXPECT_TRUE(log.lines().contains(QStringLiteral("用户取消了选择目录。"))) << log.text().toStdString();
    }
    // The late reply must be there as soon as the callback returns. Cancelling still answers, with
    // one empty text, and keeps the stored folder.
    EXPECT_EQ(context.lateReplies, std::vector<std::wstring>{textReply(QString())});
    EXPECT_EQ(stored("downloadPath"), QStringLiteral("/before"));

    run("selectDownloadPath");
    // The space and the non-ASCII characters must come through unchanged in the log line, the
    // reply and the setting.
    const QString chosen = DataPaths::homeFolder() + QStringLiteral("/银行 下载");
    {
        testsupport::LogCapture log;
        pending(chosen);
        EXPECT_TRUE(log.lines().contains(QStringLiteral("选定的目录路径: ") + chosen)) << log.text().toStdString();
    }
    // Late replies add up, the cancelled call's being the first; the size is asserted because the
    // next line indexes the second.
    ASSERT_EQ(context.lateReplies.size(), 2u);
    EXPECT_EQ(context.lateReplies[1], textReply(chosen));
    EXPECT_EQ(stored("downloadPath"), chosen);
    // The substitute holds references to caption, start and pending, so it must not stay installed
    // once they go out of scope.
    ebank_ui::SetFolderChooser(previous);
}
