// Every dispatcher command with missing, mistyped, oversized and hostile arguments, as a page
// that was taken over could send them. Every tool the commands can start is a recording stub
// first on the search path or named by the settings; the shells record their "-c" script and
// then run the real one. Each call must answer with one reply array, at once or late within a
// bound; no page text may reach a shell's script, no option-like page text a tool, and no file
// outside the test's home may change.
#include "apps/ebank/ebank_ui/receivedsyncmsg/dispatchertestcontext_test.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/folderchooser.h"
#include "apps/ebank/services/config/config.h"
#include "apps/ebank/services/config/datapaths.h"
#include "testsupport/test_environment.h"
#include "testsupport/test_files.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace {

// Every string a page sends here carries this token, so that it can be found wherever it went.
const QString kToken = QStringLiteral("hvsweep");

// Records its name and arguments; the shells also record their "-c" script, then run the
// real shell; the probe answers "1"; the others print one line.
const QByteArray kStubScript =
    "#!/bin/sh\n"
    "dir=${0%/*}\n"
    "name=${0##*/}\n"
    "{ printf '%s' \"$name\"; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; printf '\\n'; } >> \"$dir/runs.log\"\n"
    "case \"$name\" in\n"
    "  sh|bash) if [ \"$1\" = -c ]; then printf '%s\\n--\\n' \"$2\" >> \"$dir/scripts.log\"; fi\n"
    "           exec \"/bin/$name\" \"$@\" ;;\n"
    "  probe.sh) printf 1 ;;\n"
    "  *) echo \"$name output\" ;;\n"
    "esac\n";

QTemporaryDir *g_stubs = nullptr;
QTemporaryDir *g_sentinel = nullptr;

QString stubFile(const QString &name)
{
    return g_stubs->filePath(name);
}

QString sentinelFile(const QString &name)
{
    return g_sentinel->filePath(name);
}

// Before anything reads the settings: the stubs on the search path and the settings naming the
// stub probe, opener and installer, with every address on loopback.
class SweepEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        g_stubs = new QTemporaryDir;
        g_sentinel = new QTemporaryDir;
        ASSERT_TRUE(g_stubs->isValid() && g_sentinel->isValid());
        for (const char *tool : {"ping", "ip", "netstat", "xdg-open", "sh", "bash", "probe.sh", "opener.sh",
                                 "installer.sh"}) {
            const QString path = stubFile(QString::fromLatin1(tool));
            testsupport::writeFile(path, kStubScript);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        ASSERT_TRUE(QDir().mkpath(stubFile(QStringLiteral("plugins"))));
        ::setenv("PATH", QByteArray(QFile::encodeName(g_stubs->path()) + ':' + qgetenv("PATH")).constData(), 1);

        QString settings = QString::fromUtf8(testsupport::loopbackSettingsText());
        const std::map<QString, QString> stubbed = {
            {QStringLiteral("probeToolPath"), stubFile(QStringLiteral("probe.sh"))},
            {QStringLiteral("applicationOpenerPath"), stubFile(QStringLiteral("opener.sh"))},
            {QStringLiteral("pluginInstallerPath"), stubFile(QStringLiteral("installer.sh"))},
            {QStringLiteral("pluginPackageFolder"), stubFile(QStringLiteral("plugins/"))},
            {QStringLiteral("installTrustedFolders"), stubFile(QStringLiteral("plugins"))},
        };
        for (const auto &[key, value] : stubbed) {
            settings.remove(QRegularExpression(QStringLiteral("^") + key + QStringLiteral("=.*\n"),
                                               QRegularExpression::MultilineOption));
            settings += key + QLatin1Char('=') + value + QLatin1Char('\n');
        }
        const QString file = stubFile(QStringLiteral("halvor.ini"));
        testsupport::writeFile(file, settings.toUtf8());
        ::setenv("HALVOR_SETTINGS", QFile::encodeName(file).constData(), 1);

        // What the hostile paths aim at, outside the home.
        testsupport::writeFile(sentinelFile(QStringLiteral("victim.txt")), "keep me\n");
        testsupport::writeFile(sentinelFile(QStringLiteral("folder/inner.txt")), "keep me too\n");
    }
    void TearDown() override
    {
        delete g_stubs;
        delete g_sentinel;
    }
};
::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new SweepEnvironment);

// Name, size, mode and modification time of everything under folder.
QStringList listing(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        entries << QStringLiteral("%1 %2 %3 %4")
                       .arg(info.filePath())
                       .arg(info.size())
                       .arg(int(info.permissions()), 0, 16)
                       .arg(info.lastModified().toMSecsSinceEpoch());
    }
    entries.sort();
    return entries;
}

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The values of other types a page sends in place of each argument.
QList<QVariant> mistypedValues()
{
    return {
        // mistyped
        42, -1, 3.5, 1e308, true, QVariant(), QVariant(qlonglong(9007199254740993LL)),
        QVariantList{QVariantList{1, kToken}, QVariantMap{{QStringLiteral("k"), QVariantList{}}}},
        QVariantMap{{QStringLiteral("a"), QVariantMap{{QStringLiteral("b"), kToken}}},
                    {QStringLiteral("n"), QVariant()}},
        QVariantList{}, QVariantMap{},
    };
}

// The texts a page sends in place of each argument.
QStringList sweepTexts()
{
    const QString marker = sentinelFile(QStringLiteral("marker"));
    const QString victim = sentinelFile(QStringLiteral("victim.txt"));
    const QString upToRoot = QStringLiteral("../").repeated(16);
    QString withNul = QStringLiteral("victim.txt");
    withNul.prepend(g_sentinel->path() + QLatin1Char('/') + kToken + QChar(0) + QLatin1Char('/'));
    QString loneSurrogate = kToken;
    loneSurrogate += QChar(0xD800);
    return {
        // text for numbers and flags
        kToken, QString(), QStringLiteral("true ") + kToken,
        // oversized
        QString(1 << 20, QLatin1Char('a')) + kToken,
        // paths that leave their folder, aimed at the sentinel files
        upToRoot + victim.mid(1), victim, sentinelFile(QStringLiteral("folder/../victim.txt")),
        g_sentinel->path(), QStringLiteral("file://") + victim, upToRoot + kToken,
        // options
        QStringLiteral("-") + kToken, QStringLiteral("--") + kToken + QStringLiteral("=") + marker,
        QStringLiteral("-oProxyCommand=touch ") + marker + QLatin1Char(' ') + kToken,
        // shell text
        kToken + QStringLiteral("; touch ") + marker, kToken + QStringLiteral("`touch ") + marker + QLatin1Char('`'),
        kToken + QStringLiteral("$(touch ") + marker + QLatin1Char(')'),
        kToken + QStringLiteral(" | touch ") + marker, kToken + QStringLiteral("\ntouch ") + marker,
        QStringLiteral("'\"") + kToken + QStringLiteral("\"'; touch ") + marker + QStringLiteral(" #"),
        // NUL, invalid UTF-8 turned into text, a lone surrogate
        withNul, QString::fromUtf8("\xff\xfe\xc0\xaf") + kToken + text("\xed\xa0\x80"), loneSurrogate,
    };
}

// The argument lists made of one value.
QList<QList<QVariant>> argumentShapes(const QVariant &value)
{
    return {{value}, {value, value, value, value}, {value, 1, 1, 1}, {kToken, value, 1, 1}};
}

// How many deferred calls may wait at once, and how long one may take.
constexpr size_t kRunningAtOnce = 16;
constexpr int kLateReplyBoundMs = 15000;

bool isReplyArray(const std::wstring &reply)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QString::fromStdWString(reply).toUtf8(), &error);
    return error.error == QJsonParseError::NoError && document.isArray();
}

class PageCommandSweepTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(DataPaths::dataFolder()));
        Config::GetInstance()->init();
        // The user cancels every folder dialog; the system opener is never asked.
        previousChooser = ebank_ui::SetFolderChooser([](const QString &, const QString &, ebank_ui::FolderChosen done) {
            QTimer::singleShot(0, [done] { done(QString()); });
        });
    }
    void TearDown() override { ebank_ui::SetFolderChooser(previousChooser); }

    // Runs the command with args and checks its reply when it answers at once; otherwise counts
    // it among the calls whose late reply is still to come. The tools of a few deferred calls
    // run side by side, so that the sweep stays fast; more would only crowd the machine.
    void send(const std::string &name, const QList<QVariant> &args)
    {
        std::wstring reply;
        dispatcher.OnProcessMessageReceived(name, args, true, reply);
        if (reply.empty()) {
            ++deferred;
            ASSERT_TRUE(QTest::qWaitFor([&] { return deferred - context.lateReplies.size() < kRunningAtOnce; },
                                        kLateReplyBoundMs))
                << name << ": no late reply within " << kLateReplyBoundMs << " ms";
        } else
            EXPECT_TRUE(isReplyArray(reply)) << name << ": " << QString::fromStdWString(reply).left(200).toStdString();
    }

    // Every deferred call answers once, within the bound, with a reply array.
    void expectLateReplies()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return context.lateReplies.size() >= deferred; }, kLateReplyBoundMs))
            << context.lateReplies.size() << " of " << deferred << " late replies came";
        QTest::qWait(200);
        EXPECT_EQ(context.lateReplies.size(), deferred);
        for (const std::wstring &reply : context.lateReplies)
            EXPECT_TRUE(isReplyArray(reply)) << QString::fromStdWString(reply).left(200).toStdString();
    }

    DispatcherTestContext context;
    receivedSyncMsg dispatcher{nullptr, &context};
    ebank_ui::FolderChooser previousChooser;
    size_t deferred = 0;
};

}  // namespace

TEST_F(PageCommandSweepTest, EveryCommandAnswersHostileArgumentsSafely)
{
    const QStringList sentinelBefore = listing(g_sentinel->path());
    // Unread: a 1 MiB argument would be in each missing-argument line, and a large process
    // forks its tools slowly.
    const QtMessageHandler previousHandler = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QList<QVariant> values = mistypedValues();
    for (const QString &hostile : sweepTexts())
        values << hostile;
    for (const receivedSyncMsg::Command &command : receivedSyncMsg::commands()) {
        send(command.name, {});
        for (const QVariant &value : values) {
            for (const QList<QVariant> &args : argumentShapes(value))
                send(command.name, args);
            if (HasFatalFailure())
                return;
        }
        // The next command starts from a fresh client folder: no setting grows without end.
        send("clearSSLCache", {});
    }
    expectLateReplies();
    qInstallMessageHandler(previousHandler);

    EXPECT_FALSE(QFile::exists(sentinelFile(QStringLiteral("marker"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("marker")));
    EXPECT_EQ(listing(g_sentinel->path()), sentinelBefore);
    const QString scripts = QString::fromUtf8(testsupport::fileContent(stubFile(QStringLiteral("scripts.log"))));
    EXPECT_FALSE(scripts.contains(kToken)) << scripts.toStdString();
    EXPECT_FALSE(scripts.contains(QStringLiteral("marker"))) << scripts.toStdString();
    // No tool was handed page text that it could read as an option; a shell's parameters after
    // its script are data.
    const QString runs = QString::fromUtf8(testsupport::fileContent(stubFile(QStringLiteral("runs.log"))));
    const QRegularExpression option(QStringLiteral("\\[-+(oProxyCommand|") + kToken + QLatin1Char(')'));
    for (const QString &run : runs.split(QLatin1Char('\n'))) {
        if (!run.startsWith(QLatin1String("sh ")) && !run.startsWith(QLatin1String("bash ")))
            EXPECT_FALSE(run.contains(option)) << run.left(400).toStdString();
    }
    // The sweep did start tools: the stubs were where the commands look.
    EXPECT_TRUE(runs.contains(QStringLiteral("sh [-c]"))) << runs.left(4000).toStdString();
    EXPECT_TRUE(runs.contains(QStringLiteral("probe.sh"))) << runs.left(4000).toStdString();
}
