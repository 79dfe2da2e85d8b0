// The build packs the built-in pages and the default home page into password-protected archives
// in the application folder; the client serves request paths from their entries.
#include "testsupport/test_environment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

// exitCode stays at -1 unless the program ran to a normal end, so a check against 0 also catches a
// failed start, a timeout or a crash.
struct RunResult
{
    int exitCode = -1;
    QByteArray out;
};

// Runs one program and waits at most 30 seconds. When it cannot start or takes too long, the
// default result comes back with empty output. Standard error is not collected, so messages from
// unzip never mix with the bytes compared later.
RunResult run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    RunResult result;
    if (!process.waitForFinished(30000))
        return result;
    // The exit code has a meaning only after a normal exit, so a crash is mapped to -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    return result;
}

QString archivePassword(const char *key)
{
    return QSettings(testsupport::sourceDir() + QStringLiteral("/resources/halvor.ini"),
                     QSettings::IniFormat)
        .value(QLatin1String(key))
        .toString();
}

// Gives paths relative to root with forward slashes, the form zip entries use: below
// resources/pages, the file resources/pages/halvor/dist/index.html becomes halvor/dist/index.html.
// The iterator promises no order, hence the sort.
QStringList filesBelow(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

struct ArchiveCase
{
    const char *archive;  // in the application folder
    const char *source;   // folder below resources/
    const char *passwordKey;  // in halvor.ini
    // Entries that must exist whatever the source folder holds. Comparing archive and folder alone
    // would still pass if a page had vanished from both.
    QStringList required;
};

class PageArchivesTest : public testing::TestWithParam<ArchiveCase>
{
};

TEST_P(PageArchivesTest, HoldsEveryPageEncryptedUnderItsRequestPath)
{
    const ArchiveCase &c = GetParam();
    const QString archive = testsupport::appDir() + QLatin1Char('/') + QLatin1String(c.archive);
    const QString source =
        testsupport::sourceDir() + QStringLiteral("/resources/") + QLatin1String(c.source);
    const QString password = archivePassword(c.passwordKey);
    // A missing key or settings file reads as an empty string, so the test stops here instead of
    // failing at each entry.
    ASSERT_FALSE(password.isEmpty());
    ASSERT_TRUE(QFile::exists(archive)) << archive.toStdString();

    // Option -Z1 prints bare entry names, one per line. It needs no password, because zip
    // encryption covers the contents and not the names.
    const RunResult listing = run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive});
    ASSERT_EQ(listing.exitCode, 0);
    QStringList entries = QString::fromUtf8(listing.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    entries.sort();
    const QStringList expected = filesBelow(source);
    EXPECT_EQ(entries, expected);  // no folder entries, nothing stale
    for (const QString &name : c.required)
        EXPECT_TRUE(entries.contains(name)) << name.toStdString();

    // Option -p writes the entry's bytes alone to standard output, so they can be compared
    // directly with the source file.
    for (const QString &entry : expected) {
        QFile file(source + QLatin1Char('/') + entry);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();

        const RunResult right = run(QStringLiteral("unzip"),
                                    {QStringLiteral("-p"), QStringLiteral("-P"), password, archive, entry});
        EXPECT_EQ(right.exitCode, 0) << entry.toStdString();
        EXPECT_EQ(right.out, bytes) << entry.toStdString();

        // An entry stored without encryption would open under any password, so this run has to
        // fail for the entry to count as protected.
        const RunResult wrong = run(QStringLiteral("unzip"),
                                    {QStringLiteral("-p"), QStringLiteral("-P"),
                                     password + QStringLiteral("x"), archive, entry});
        EXPECT_NE(wrong.exitCode, 0) << entry.toStdString() << " opens without the password";
        EXPECT_NE(wrong.out, bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Archives, PageArchivesTest,
    testing::Values(ArchiveCase{"halvor_mac.zip", "pages", "pageArchivePassword",
                                {QStringLiteral("halvor/dist/index.html"),
                                 QStringLiteral("halvor/dist/errorPage.html"),
                                 QStringLiteral("halvor/dist/download.html"),
                                 QStringLiteral("halvor/dist/settings.html"),
                                 QStringLiteral("halvor/dist/fixAll.html"),
                                 QStringLiteral("halvor/dist/ebank.html"),
                                 QStringLiteral("halvor/dist/certificate.html")}},
                    ArchiveCase{"home.zip", "homepage", "defaultHomeZipPassword",
                                {QStringLiteral("home/index.html")}}),
    [](const testing::TestParamInfo<ArchiveCase> &info) {
        // The folder name becomes the test's suffix, such as "pages". GoogleTest accepts only
        // letters, digits and underscores there and needs each suffix to be unique, so a nested
        // path would not work as it stands.
        return std::string(info.param.source);
    });

}  // namespace
