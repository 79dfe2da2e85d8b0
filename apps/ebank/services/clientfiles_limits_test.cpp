// Every file of the client's folders that the services read, made a named pipe that nobody
// writes to or a file far beyond its limit, as a damaged disk or a hand may leave it: the reader
// answers at once as for a missing file and says why in one line. A reader that waited on the
// pipe would hold this test until it is ended.
#include "apps/ebank/services/config/config.h"
#include "apps/ebank/services/config/datapaths.h"
#include "apps/ebank/services/pubfunc/pubfunc.h"
#include "testsupport/log_capture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

// A file of 200 MiB that takes no room on disk.
void makeHugeFile(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(file.resize(qint64(200) << 20));
}

void makePipe(const QString &path)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
}

int refusalLines(const testsupport::LogCapture &log)
{
    return log.lines().filter(QRegularExpression(QStringLiteral("^File not read"))).size();
}

TEST(ClientFilesLimits, FilesThatAreNoRegularFileOrTooLargeReadAsMissing)
{
    QDir(DataPaths::cacheFolder()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(DataPaths::dataFolder()));
    pubFunc *pub = pubFunc::GetInstance();
    Config *config = Config::GetInstance();
    const QString documentsConfig = DataPaths::homeFolder() + QStringLiteral("/Documents/Halvor/Kestrum/config_app");
    const QString preferences = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                + QStringLiteral("/halvor/DorvanClient.conf");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(documentsConfig).path()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(preferences).path()));

    const struct {
        const char *what;
        QString path;
        std::function<bool()> readsAsMissing;
    } cases[] = {
        // Set aside, the settings start afresh with the first-run defaults.
        {"settings", DataPaths::settingsFile(),
         [&] {
             config->init();
             return config->getItem(QStringLiteral("VersionName")) == QLatin1String("1.0.0.0")
                    && QFileInfo(DataPaths::settingsFile()).isFile()
                    && QFileInfo::exists(DataPaths::settingsFile() + QStringLiteral(".refused"));
         }},
        {"preferences", preferences,
         [&] {
             pub->setSettingsValue(QStringLiteral("2"), false);
             return !pub->getSettingsValue(QStringLiteral("2"), true).toBool() && QFileInfo(preferences).isFile();
         }},
        {"application configuration", DataPaths::appConfigFile(), [&] { return config->getAppConfigValues().isEmpty(); }},
        {"documents configuration", documentsConfig, [&] { return pub->getAppConfigValues().isEmpty(); }},
        {"last base address", DataPaths::baseCdnFile(),
         [&] {
             QString value = QStringLiteral("left over");
             pub->GetJsonBaseCDN(DataPaths::baseCdnFile(), QStringLiteral("baseCDN"), value);
             return value.isEmpty();
         }},
        {"home archive", DataPaths::homeZipFile(), [&] { return pub->MD5Check(DataPaths::homeZipFile()).isEmpty(); }},
        {"time line read by a page", DataPaths::timeLineFile(),
         [&] {
             QString text;
             pub->qReadFile(DataPaths::timeLineFile(), text);
             return text.isEmpty();
         }},
        // Replaced by this run's snapshot alone.
        {"time line kept at start", DataPaths::timeLineFile(),
         [&] {
             pub->SetTimeLineInfo(pub->StartTimeLineRecord("Other", "other utilities"));
             pub->SetTimeLineInfoFinal();
             QFile file(DataPaths::timeLineFile());
             if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
                 return false;
             const QJsonDocument written = QJsonDocument::fromJson(file.readAll());
             return written.isArray() && written.array().size() == 1;
         }},
    };
    for (const auto &c : cases) {
        for (const auto &make : {makePipe, makeHugeFile}) {
            SCOPED_TRACE(std::string(c.what) + (make == makePipe ? ", a named pipe" : ", 200 MiB"));
            QFile::remove(c.path);
            QFile::remove(c.path + QStringLiteral(".refused"));
            make(c.path);
            testsupport::LogCapture log;
            EXPECT_TRUE(c.readsAsMissing());
            EXPECT_EQ(refusalLines(log), 1) << log.text().toStdString();
        }
    }
}

}  // namespace
