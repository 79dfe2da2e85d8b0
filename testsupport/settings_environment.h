#pragma once
// Points the build settings at a file of the test's own before anything reads them.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace testsupport {

// Writes a settings file of "[General]" and the given lines and points HALVOR_SETTINGS at it
// when the tests start. Register it with ::testing::AddGlobalTestEnvironment.
class SettingsEnvironment : public ::testing::Environment
{
public:
    // generalLines: "key=value" lines, each ending in "\n".
    explicit SettingsEnvironment(QByteArray generalLines)
        : m_lines([generalLines] { return generalLines; })
    {
    }
    // For lines that can only be made once the tests run (a free port, say).
    explicit SettingsEnvironment(std::function<QByteArray()> generalLines) : m_lines(std::move(generalLines)) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("halvor.ini"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.write("[General]\n" + m_lines()) >= 0);
        file.close();
        qputenv("HALVOR_SETTINGS", QFile::encodeName(path));
    }

private:
    std::function<QByteArray()> m_lines;
    QTemporaryDir m_dir;
};

}  // namespace testsupport
