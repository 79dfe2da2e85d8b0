#pragma once

// What the sweeps of page commands with hostile arguments share: recording stand-ins for every
// tool a command can start, first on the search path or named by the settings (the shells record
// their "-c" script and then run the real one), a sentinel folder outside the home that the
// hostile paths aim at, the values a page sends in place of each argument, and the checks that
// nothing reached a shell, a tool's options or the sentinel folder.
#include "testsupport/test_environment.h"
#include "testsupport/test_files.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace pagesweep {

// Every string a page sends here carries this token, so that it can be found wherever it went.
inline const QString kToken = QStringLiteral("hvsweep");

inline QTemporaryDir *g_stubs = nullptr;
inline QTemporaryDir *g_sentinel = nullptr;

inline QString stubFile(const QString &name)
{
    return g_stubs->filePath(name);
}

inline QString sentinelFile(const QString &name)
{
    return g_sentinel->filePath(name);
}

// Before anything reads the settings: the stubs on the search path and the settings naming the
// stub probe, opener and installer, with every address on loopback. A sweep registers it with
// ::testing::AddGlobalTestEnvironment.
class SweepEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Records its name and arguments; the shells also record their "-c" script, then run
        // the real shell; the probe answers "1"; the others print one line.
        const QByteArray stubScript =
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
        g_stubs = new QTemporaryDir;
        g_sentinel = new QTemporaryDir;
        ASSERT_TRUE(g_stubs->isValid() && g_sentinel->isValid());
        for (const char *tool : {"ping", "ip", "netstat", "xdg-open", "sh", "bash", "probe.sh", "opener.sh",
                                 "installer.sh"}) {
            const QString path = stubFile(QString::fromLatin1(tool));
            testsupport::writeFile(path, stubScript);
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

// Name, size, mode and modification time of everything under folder.
inline QStringList listing(const QString &folder)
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

// The values of other types a page sends in place of each argument.
inline QList<QVariant> mistypedValues()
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
inline QStringList sweepTexts()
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
        // oversized, and JSON text nested beyond any reader's limit
        QString(1 << 20, QLatin1Char('a')) + kToken, QString(100000, QLatin1Char('[')),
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
        withNul, QString::fromUtf8("\xff\xfe\xc0\xaf") + kToken + QString::fromUtf8("\xed\xa0\x80"), loneSurrogate,
    };
}

// mistypedValues() and sweepTexts(): every value a sweep sends in place of an argument.
inline QList<QVariant> sweepValues()
{
    QList<QVariant> values = mistypedValues();
    for (const QString &hostile : sweepTexts())
        values << hostile;
    return values;
}

// The argument lists made of one value.
inline QList<QList<QVariant>> argumentShapes(const QVariant &value)
{
    return {{value}, {value, value, value, value}, {value, 1, 1, 1}, {kToken, value, 1, 1}};
}

inline bool isReplyArray(const std::wstring &reply)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QString::fromStdWString(reply).toUtf8(), &error);
    return error.error == QJsonParseError::NoError && document.isArray();
}

// After a sweep: no marker was made, the sentinel folder is as it was, no page text reached a
// shell's script, and no tool was handed page text that it could read as an option (a shell's
// parameters after its script are data).
inline void expectNothingEscaped(const QStringList &sentinelBefore)
{
    EXPECT_FALSE(QFile::exists(sentinelFile(QStringLiteral("marker"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("marker")));
    EXPECT_EQ(listing(g_sentinel->path()), sentinelBefore);
    const QString scripts = QString::fromUtf8(testsupport::fileContent(stubFile(QStringLiteral("scripts.log"))));
    EXPECT_FALSE(scripts.contains(kToken)) << scripts.toStdString();
    EXPECT_FALSE(scripts.contains(QStringLiteral("marker"))) << scripts.toStdString();
    const QString runs = QString::fromUtf8(testsupport::fileContent(stubFile(QStringLiteral("runs.log"))));
    const QRegularExpression option(QStringLiteral("\\[-+(oProxyCommand|") + kToken + QLatin1Char(')'));
    for (const QString &run : runs.split(QLatin1Char('\n'))) {
        if (!run.startsWith(QLatin1String("sh ")) && !run.startsWith(QLatin1String("bash "))) {
            EXPECT_FALSE(run.contains(option)) << run.left(400).toStdString();
        }
    }
}

}  // namespace pagesweep
