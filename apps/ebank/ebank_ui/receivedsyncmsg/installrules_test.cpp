/*
 * Checks the install wait, the report text and the folder test with fixed inputs and exact
 * expected results. Only the folder test touches the disk, in a temporary folder of its own.
 */
#include "apps/ebank/ebank_ui/receivedsyncmsg/installrules.h"

#include "testsupport/test_files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(InstallRules, TheOpenerIsWaitedForAtLeastTwoMinutes)
{
    // 119999 and 120001 sit on either side of the minimum; zero and negative time-outs are raised
    // to it as well.
    const struct {
        int pageTimeout;
        int wait;
    } cases[] = {{5000, 120000}, {0, 120000}, {-1, 120000}, {119999, 120000}, {120000, 120000},
                 {120001, 120001}, {200000, 200000}};
    for (const auto &c : cases)
        EXPECT_EQ(ebank_ui::InstallWaitMs(c.pageTimeout), c.wait) << c.pageTimeout;
}

TEST(InstallRules, ReportIsOneCompactLineInItsMemberOrder)
{
    EXPECT_EQ(ebank_ui::InstallReport(QStringLiteral("/a/b c.deb"), 2),
              QStringLiteral("{\"application_path\":\"/a/b c.deb\",\"file_path\":\"/a/b c.deb\",\"flag\":2,"
                             "\"msg\":\"应用程序安装成功\",\"success\":1}"));
    // The quote, backslash and line break must come out escaped, which keeps the report on one
    // line.
    EXPECT_EQ(ebank_ui::InstallReport(QStringLiteral("q\"\\\n"), 0, QStringLiteral("缺少入参")),
              QStringLiteral("{\"application_path\":\"q\\\"\\\\\\n\",\"file_path\":\"q\\\"\\\\\\n\",\"flag\":0,"
                             "\"msg\":\"缺少入参\",\"success\":0}"));
}

// A file is inside a trusted folder only below it: a sibling whose name begins with the folder's
// is outside, whether the folder is written with a final "/" or without.
TEST(InstallRules, OnlyFilesBelowATrustedFolderAreInside)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString trusted = dir.filePath(QStringLiteral("Ambrel"));
    for (const char *name : {"Ambrel/a.pkg", "Ambrel/sub/b.pkg", "Ambrel-x/c.pkg", "Ambrelx/d.pkg", "e.pkg"})
        testsupport::writeFile(dir.filePath(QString::fromLatin1(name)), "package");
    const struct {
        const char *file;
        // The last case is the folder itself: it exists but is no regular file, so it is not
        // inside.
        bool inside;
    } cases[] = {{"Ambrel/a.pkg", true}, {"Ambrel/sub/b.pkg", true}, {"Ambrel-x/c.pkg", false},
                 {"Ambrelx/d.pkg", false}, {"e.pkg", false}, {"Ambrel", false}};
    for (const QString &folder : QStringList{trusted, trusted + QLatin1Char('/')}) {
        for (const auto &c : cases) {
            const QString path = dir.filePath(QString::fromLatin1(c.file));
            // The function returns the resolved path, so comparing with the path as built relies
            // on the temporary folder's own path containing no links.
            EXPECT_EQ(ebank_ui::FileInsideFolders(path, {folder}), c.inside ? path : QString())
                << c.file << " in " << folder.toStdString();
        }
    }
}
