#include "apps/ebank/ebank_ui/mainwindow/downloadpath.h"

#include "testsupport/test_environment.h"

#include <gtest/gtest.h>

TEST(DownloadPathTest, NamesAreReducedToTheirLastComponent)
{
    struct Case {
        QString name;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("a.pdf"), QStringLiteral("a.pdf")},
        {QStringLiteral("回单 2026.pdf"), QStringLiteral("回单 2026.pdf")},
        {QStringLiteral("../../.bashrc"), QStringLiteral(".bashrc")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("sub/dir/x.txt"), QStringLiteral("x.txt")},
        {QStringLiteral("..\\..\\x.txt"), QStringLiteral("..\\..\\x.txt")},  // no separator on this system
        {QStringLiteral("...."), QStringLiteral("....")},
        // Refused: nothing would remain inside the download folder.
        {QString(), QString()},
        {QStringLiteral("."), QString()},
        {QStringLiteral(".."), QString()},
        {QStringLiteral("a/.."), QString()},
        {QStringLiteral("dir/"), QString()},
        {QStringLiteral("/"), QString()},
        {QStringLiteral("a.pdf") + QChar(0) + QStringLiteral("/../x"), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ebank_ui::SafeDownloadFileName(c.name), c.expected) << c.name.toStdString();
}

TEST(DownloadPathTest, ShortSettingFallsBackToTheHomeDownloadsFolder)
{
    const QString downloads = testsupport::homeDir() + QStringLiteral("/Downloads");
    EXPECT_EQ(ebank_ui::DownloadFolder(QStringLiteral("/tmp/dl")), QStringLiteral("/tmp/dl"));
    EXPECT_EQ(ebank_ui::DownloadFolder(QStringLiteral("/t")), QStringLiteral("/t"));
    EXPECT_EQ(ebank_ui::DownloadFolder(QStringLiteral("x")), downloads);
    EXPECT_EQ(ebank_ui::DownloadFolder(QString()), downloads);
}
