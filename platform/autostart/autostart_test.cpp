#include "platform/autostart/autostart.h"

#include "testsupport/test_environment.h"
#include "testsupport/test_files.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the test with XDG_CONFIG_HOME set to value (unset when null), then puts it back.
class ConfigHome
{
public:
    explicit ConfigHome(const char *value) : m_had(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")),
                                              m_previous(qgetenv("XDG_CONFIG_HOME"))
    {
        if (value)
            qputenv("XDG_CONFIG_HOME", value);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    ~ConfigHome()
    {
        if (m_had)
            qputenv("XDG_CONFIG_HOME", m_previous);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

private:
    bool m_had;
    QByteArray m_previous;
};

}  // namespace

TEST(Autostart, EntryIsWrittenIntoTheHomesAutostartFolderAndRemoved)
{
    ConfigHome unset(nullptr);
    const QString path = testsupport::homeDir() + QStringLiteral("/.config/autostart/com.halvor.velmora-launch.desktop");
    ASSERT_EQ(autostart::entryFilePath(), path);
    ASSERT_FALSE(QFileInfo::exists(path));

    ASSERT_TRUE(autostart::enable(QStringLiteral("/opt/dorvan/DorvanBank2")));
    EXPECT_EQ(testsupport::fileContent(path), QByteArray("[Desktop Entry]\n"
                                                         "Type=Application\n"
                                                         "Name=Dorvan\n"
                                                         "Exec=\"/opt/dorvan/DorvanBank2\"\n"
                                                         "Terminal=false\n"
                                                         "X-GNOME-Autostart-enabled=true\n"));
    // Turning it on again rewrites the same entry.
    EXPECT_TRUE(autostart::enable(QStringLiteral("/opt/dorvan/DorvanBank2")));

    EXPECT_TRUE(autostart::disable());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(autostart::disable());  // nothing left to remove
}

TEST(Autostart, AnAbsoluteXdgConfigHomeIsUsedARelativeOneIsNot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        ConfigHome set(QFile::encodeName(dir.path()).constData());
        EXPECT_EQ(autostart::autostartFolder(), dir.path() + QStringLiteral("/autostart"));
        ASSERT_TRUE(autostart::enable(QStringLiteral("/usr/bin/x")));
        EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/autostart/com.halvor.velmora-launch.desktop")));
        EXPECT_TRUE(autostart::disable());
    }
    ConfigHome relative("relative/config");
    EXPECT_EQ(autostart::autostartFolder(), testsupport::homeDir() + QStringLiteral("/.config/autostart"));
}

TEST(Autostart, TheExecutableStandsInTheExecLineAsOneQuotedArgument)
{
    const struct {
        const char *path;
        const char *exec;  // the Exec line as the file holds it; null: refused
    } cases[] = {
        {"/home/a b/DorvanBank2", "Exec=\"/home/a b/DorvanBank2\""},
        // Quoting rule: '"', '`', '$', '\' get a backslash, which the value's escaping doubles.
        {"/x/$HOME`id`\"q\\", "Exec=\"/x/\\\\$HOME\\\\`id\\\\`\\\\\"q\\\\\\\\\""},
        {"/x/100%/c", "Exec=\"/x/100%%/c\""},
        {"/x/银行/客户端", "Exec=\"/x/银行/客户端\""},
        {"/x/a\nExec=/bin/evil", nullptr},
        {"/x/a\rb", nullptr},
        {"relative/DorvanBank2", nullptr},
        {"", nullptr},
    };
    for (const auto &c : cases) {
        const QByteArray text = autostart::entryText(QString::fromUtf8(c.path));
        if (!c.exec) {
            EXPECT_TRUE(text.isEmpty()) << c.path;
            continue;
        }
        EXPECT_TRUE(text.split('\n').contains(QByteArray(c.exec))) << c.path << "\n" << text.toStdString();
    }
    EXPECT_FALSE(autostart::enable(QStringLiteral("/x/a\nb")));
    EXPECT_FALSE(QFileInfo::exists(autostart::entryFilePath()));
}
