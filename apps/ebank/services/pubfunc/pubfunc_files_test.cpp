/*
 * Runs the file helpers of pubFunc against real files and folders and checks the outcome on disk,
 * not just the returned value. The fixture gives each test a new temporary folder, and at() turns
 * a short name into a path inside it. The pubFunc object, in contrast, is one shared instance used
 * by the tests in turn. The deletion tests carry the most weight: they pin down what must survive,
 * namely parents, hidden entries and whatever a link points to.
 */
#include "apps/ebank/services/pubfunc/pubfunc.h"

#include "testsupport/file_size_limit.h"
#include "testsupport/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testsupport::fileContent;
using testsupport::writeFile;

pubFunc *pf() { return pubFunc::GetInstance(); }

class PubFuncFiles : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    QString at(const QString &name) const { return tmp.filePath(name); }
    QTemporaryDir tmp;
};

TEST_F(PubFuncFiles, MD5Check)
{
    EXPECT_EQ(pf()->MD5Check(at(QStringLiteral("missing"))), QString());
    writeFile(at(QStringLiteral("empty")), QByteArray());
    // An empty file has a digest of its own, which tells it apart from the missing file above,
    // whose result is an empty string.
    EXPECT_EQ(pf()->MD5Check(at(QStringLiteral("empty"))), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    writeFile(at(QStringLiteral("abc")), "abc");
    EXPECT_EQ(pf()->MD5Check(at(QStringLiteral("abc"))), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
}

TEST_F(PubFuncFiles, PathExistAndCreateDirectory)
{
    writeFile(at(QStringLiteral("file")), "x");
    EXPECT_TRUE(pf()->PathExist(at(QStringLiteral("file"))));
    EXPECT_TRUE(pf()->PathExist(tmp.path()));
    EXPECT_FALSE(pf()->PathExist(at(QStringLiteral("nothing"))));

    EXPECT_TRUE(pf()->createDirectory(at(QStringLiteral("a/b/c"))));
    EXPECT_TRUE(QFileInfo(at(QStringLiteral("a/b/c"))).isDir());
    // Asking again for a folder that exists counts as success, so callers need not check first.
    EXPECT_TRUE(pf()->createDirectory(at(QStringLiteral("a/b/c"))));
    // A file in the way is not a folder.
    EXPECT_FALSE(pf()->createDirectory(at(QStringLiteral("file"))));
    EXPECT_EQ(fileContent(at(QStringLiteral("file"))), QByteArray("x"));
}

TEST_F(PubFuncFiles, DeleteDirectory)
{
    // An empty path fails, while a missing folder counts as already gone and succeeds.
    EXPECT_FALSE(pf()->deleteDirectory(QString()));
    EXPECT_TRUE(pf()->deleteDirectory(at(QStringLiteral("missing"))));
    writeFile(at(QStringLiteral("plain")), "x");
    // True does not prove removal here: a plain file is not a folder, so it is left alone and
    // still reported as success.
    EXPECT_TRUE(pf()->deleteDirectory(at(QStringLiteral("plain"))));
    EXPECT_TRUE(QFile::exists(at(QStringLiteral("plain"))));

    writeFile(at(QStringLiteral("parent/tree/a.txt")), "a");
    writeFile(at(QStringLiteral("parent/tree/sub/deeper/b.txt")), "b");
    EXPECT_TRUE(pf()->deleteDirectory(at(QStringLiteral("parent/tree"))));
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("parent/tree"))));
    // Only the folder asked for goes, not the parent it leaves empty.
    EXPECT_TRUE(QFileInfo(at(QStringLiteral("parent"))).isDir());

    writeFile(at(QStringLiteral("hidden/.keep")), "k");
    writeFile(at(QStringLiteral("hidden/other")), "o");
    // The hidden .keep is not listed and so not removed, which makes the final rmdir fail. The
    // visible file is gone by then: false can mean partly deleted.
    EXPECT_FALSE(pf()->deleteDirectory(at(QStringLiteral("hidden"))));
    EXPECT_TRUE(QFile::exists(at(QStringLiteral("hidden/.keep"))));
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("hidden/other"))));
}

TEST_F(PubFuncFiles, DeleteDirectoryNeverFollowsALink)
{
    writeFile(at(QStringLiteral("outside/precious.txt")), "keep me");
    writeFile(at(QStringLiteral("target/own.txt")), "mine");
    ASSERT_TRUE(QFile::link(at(QStringLiteral("outside")), at(QStringLiteral("target/link-to-outside"))));
    ASSERT_TRUE(QFile::link(at(QStringLiteral("outside/precious.txt")), at(QStringLiteral("target/link-to-file"))));

    // Both links inside are removed as entries. deleteDirectory tests isSymLink before isDir;
    // otherwise it would descend into outside and delete precious.txt.
    EXPECT_TRUE(pf()->deleteDirectory(at(QStringLiteral("target"))));
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("target"))));
    EXPECT_EQ(fileContent(at(QStringLiteral("outside/precious.txt"))), QByteArray("keep me"));

    // The folder asked for may itself be a link: nothing behind it is touched.
    ASSERT_TRUE(QFile::link(at(QStringLiteral("outside")), at(QStringLiteral("alias"))));
    EXPECT_TRUE(pf()->deleteDirectory(at(QStringLiteral("alias"))));
    // The link still exists after the call above. A trailing "/" or "/." would resolve it to the
    // real folder, so cleanPath must first reduce both forms to plain alias.
    EXPECT_TRUE(pf()->deleteDirectory(at(QStringLiteral("alias/"))));
    EXPECT_TRUE(pf()->deleteDirectory(at(QStringLiteral("alias/."))));
    EXPECT_EQ(fileContent(at(QStringLiteral("outside/precious.txt"))), QByteArray("keep me"));
}

TEST_F(PubFuncFiles, WriteToFileOnAFullDiskKeepsTheOldText)
{
    const QString path = at(QStringLiteral("useClientCerSSL.json"));
    writeFile(path, QByteArray("{\"UseClientCertSSL\":1}"));
    {
        // writeToFile returns nothing, so a failed write shows only in the file's content. The
        // limit object dies with the inner block, before that content is read back.
        testsupport::FileSizeLimit fullDisk(4);
        ASSERT_TRUE(fullDisk.active());
        pf()->writeToFile(path, QStringLiteral("{\"UseClientCertSSL\":0}"));
    }
    EXPECT_EQ(fileContent(path), QByteArray("{\"UseClientCertSSL\":1}"));
}

TEST_F(PubFuncFiles, WriteReadDelete)
{
    const QString path = at(QStringLiteral("text.txt"));
    pf()->writeToFile(path, QStringLiteral("first, longer text"));
    // The second text is shorter than the first, so leftovers of the old one would show if the
    // file were not replaced whole.
    pf()->writeToFile(path, QStringLiteral("中文 ok"));
    EXPECT_EQ(fileContent(path), QStringLiteral("中文 ok").toUtf8());

    QString text = QStringLiteral("x");
    // qReadFile appends to the string it is given, so the "x" stays in front. A file that can't be
    // read adds nothing.
    pf()->qReadFile(path, text);
    EXPECT_EQ(text, QStringLiteral("x中文 ok"));
    pf()->qReadFile(at(QStringLiteral("missing")), text);
    EXPECT_EQ(text, QStringLiteral("x中文 ok"));

    // Writing does not create missing parent folders.
    pf()->writeToFile(at(QStringLiteral("missing/text.txt")), QStringLiteral("y"));
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("missing"))));

    pf()->qDeleteFile(path);
    EXPECT_FALSE(QFile::exists(path));
    pf()->qDeleteFile(path);  // nothing there: no effect
    QDir().mkpath(at(QStringLiteral("folder")));
    pf()->qDeleteFile(at(QStringLiteral("folder")));
    EXPECT_TRUE(QFileInfo(at(QStringLiteral("folder"))).isDir());
}

}  // namespace
