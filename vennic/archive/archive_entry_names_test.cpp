#include "vennic/archive/archive_entry_names.h"
#include "vennic/archive/zip_test_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vennic;

TEST(ArchiveEntryNamesTest, NonEmptyEntriesInLowerCaseReadAgainWhenTheFileChanges)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("a.zip");
    ASSERT_TRUE(vennic::testing::MakeZip(dir.path(), archive, "pw",
                                 {{"Dist/Index.HTML", "<html></html>"}, {"empty.txt", ""}, {"app.js", "x"}}));
    QStringList names = ArchiveEntryNames(archive.toStdWString());
    names.sort();
    EXPECT_EQ(names.join(' ').toStdString(), "app.js dist/index.html");

    // A replaced archive (another size) is listed afresh.
    ASSERT_TRUE(vennic::testing::MakeZip(dir.path(), archive, "pw", {{"other/page.html", "<html><body></body></html>"}}));
    EXPECT_EQ(ArchiveEntryNames(archive.toStdWString()).join(' ').toStdString(), "other/page.html");

    EXPECT_TRUE(ArchiveEntryNames(dir.filePath("missing.zip").toStdWString()).isEmpty());
    QFile damaged(dir.filePath("damaged.zip"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a zip archive");
    damaged.close();
    EXPECT_TRUE(ArchiveEntryNames(damaged.fileName().toStdWString()).isEmpty());
}
