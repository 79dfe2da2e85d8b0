// Owner-only folders and files under a umask that would leave them open to everyone.
#include "platform/ownerfiles/ownerfiles.h"
#include "testsupport/file_modes.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using testsupport::permissionBits;

namespace {

// Gives each test its own temporary folder and a umask of 022, under which new folders get 0755
// and new files 0644, so a stricter mode must come from the code under test. The umask belongs to
// the whole process, so TearDown puts the earlier one back.
class OwnerFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previousMask = ::umask(022);
    }
    void TearDown() override { ::umask(m_previousMask); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
    mode_t m_previousMask = 0;
};

TEST_F(OwnerFiles, FoldersCreatedAndTheFolderItselfAreOwnerOnlyParentsThatExistedAreKept)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("home/.cache"))));
    // 0705 is neither what the umask gives (0755) nor what MakeFolder sets (0700), so finding it
    // again shows that the parent was not touched.
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("home/.cache")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString data = path(QStringLiteral("home/.cache/halvor/DorvanClient/data"));
    ASSERT_TRUE(ownerfiles::MakeFolder(data));
    EXPECT_EQ(permissionBits(path(QStringLiteral("home/.cache"))), 0705);
    for (const char *folder : {"home/.cache/halvor", "home/.cache/halvor/DorvanClient",
                               "home/.cache/halvor/DorvanClient/data"})
        EXPECT_EQ(permissionBits(path(QString::fromLatin1(folder))), 0700) << folder;

    // A folder an earlier version left open is closed when it is asked for again.
    const QString old = path(QStringLiteral("home/.cache/halvor/DorvanClient/config"));
    ASSERT_TRUE(QDir().mkdir(old));
    ASSERT_EQ(permissionBits(old), 0755);
    EXPECT_TRUE(ownerfiles::MakeFolder(old));
    EXPECT_EQ(permissionBits(old), 0700);

    EXPECT_FALSE(ownerfiles::MakeFolder(QString()));
    // The unnamed QFile closes at the end of the statement and leaves an empty file, under which
    // no folder can be created.
    ASSERT_TRUE(QFile(path(QStringLiteral("plain"))).open(QIODevice::WriteOnly));
    EXPECT_FALSE(ownerfiles::MakeFolder(path(QStringLiteral("plain/sub"))));
}

TEST_F(OwnerFiles, FilesAreOwnerReadWriteOnlyAlsoThroughASaveFile)
{
    QFile plain(path(QStringLiteral("log.txt")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    ASSERT_EQ(permissionBits(plain.fileName()), 0644);
    EXPECT_TRUE(ownerfiles::Restrict(plain));
    EXPECT_EQ(permissionBits(plain.fileName()), 0600);

    // A QSaveFile writes to a temporary file that commit renames into place, so the mode set
    // before goes along with it. Restricting comes before the write, so the text goes into a file
    // already closed to others.
    QSaveFile saved(path(QStringLiteral("profile.ini")));
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    EXPECT_TRUE(ownerfiles::Restrict(saved));
    saved.write("AuthToken=t\n");
    ASSERT_TRUE(saved.commit());
    EXPECT_EQ(permissionBits(saved.fileName()), 0600);

    // Opens the file up again; it is 0600 since Restrict, and RestrictFile would otherwise have
    // nothing to change.
    ASSERT_TRUE(QFile::setPermissions(plain.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                            QFileDevice::ReadGroup | QFileDevice::ReadOther));
    EXPECT_TRUE(ownerfiles::RestrictFile(plain.fileName()));
    EXPECT_EQ(permissionBits(plain.fileName()), 0600);
    EXPECT_FALSE(ownerfiles::RestrictFile(path(QStringLiteral("missing"))));
}

}  // namespace
