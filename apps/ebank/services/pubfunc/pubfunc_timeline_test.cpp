// One run's time line, step by step: the records are process-wide and never emptied, so the
// steps follow each other in one test.
#include "apps/ebank/services/pubfunc/pubfunc.h"

#include "apps/ebank/services/config/config.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/test_files.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <json/reader.h>

#include <gtest/gtest.h>

namespace {

using testsupport::fileContent;
using testsupport::writeFile;

pubFunc *pf() { return pubFunc::GetInstance(); }

QString timeLinePath() { return Config::GetCachePath() + QStringLiteral("/data/TimeLine.txt"); }

Json::Value parsed(const QByteArray &text)
{
    Json::Value v;
    EXPECT_TRUE(Json::Reader().parse(text.toStdString(), v)) << text.constData();
    return v;
}

// Snapshot sizes of the file, e.g. {2, 3} for two snapshots of two and three records.
std::vector<int> snapshotSizes(const Json::Value &root)
{
    std::vector<int> sizes;
    for (const auto &snapshot : root)
        sizes.push_back(snapshot.isNull() ? -1 : static_cast<int>(snapshot.size()));
    return sizes;
}

tagTimeLineInfo record(const char *name, const char *begin)
{
    tagTimeLineInfo info;
    info.system = "MacOS";
    info.beginTime = begin;
    info.endTime = "2024-03-05 14:07:09.100";
    info.nodeName = name;
    info.nodeDesc = "update BrowserConfig.json file";
    info.statusInfo = "kept the downloaded copy";
    return info;
}

TEST(TimeLine, CurrentTimeForm)
{
    const QString now = QString::fromStdString(pf()->GetCurrentTimeString());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}$"))
                    .match(now)
                    .hasMatch())
        << now.toStdString();
}

TEST(TimeLine, SnapshotsOfOneRun)
{
    const QString path = timeLinePath();
    const QString dataFolder = QFileInfo(path).absolutePath();

    // No data folder: nothing is written and nothing fails.
    ASSERT_FALSE(QFileInfo::exists(dataFolder));
    pf()->SetTimeLineInfoFinal();
    EXPECT_FALSE(QFileInfo::exists(path));

    // Before any record the snapshot is the JSON null.
    ASSERT_TRUE(QDir().mkpath(dataFolder));
    pf()->SetTimeLineInfoFinal();
    {
        const Json::Value root = parsed(fileContent(path));
        ASSERT_TRUE(root.isArray());
        ASSERT_EQ(root.size(), 1u);
        EXPECT_TRUE(root[0].isNull());
    }

    // First snapshot of a new file, in jsoncpp's styled form (three-space indentation).
    QFile::remove(path);
    pf()->SetTimeLineInfo(record("UpdateConfigFile", "2024-03-05 14:07:09.042"));
    tagTimeLineInfo failed;
    failed.nodeName = "UpdateHomeZip";
    failed.status = false;
    failed.errorCode = -5;
    pf()->SetTimeLineInfo(failed);
    pf()->SetTimeLineInfoFinal();
    const char expected[] =
        "[\n"
        "   [\n"
        "      {\n"
        "         \"beginTime\" : \"2024-03-05 14:07:09.042\",\n"
        "         \"endTime\" : \"2024-03-05 14:07:09.100\",\n"
        "         \"errorCode\" : 0,\n"
        "         \"errorInfo\" : \"\",\n"
        "         \"isBlock\" : true,\n"
        "         \"isMainPath\" : true,\n"
        "         \"nodeDesc\" : \"update BrowserConfig.json file\",\n"
        "         \"nodeName\" : \"UpdateConfigFile\",\n"
        "         \"status\" : true,\n"
        "         \"statusInfo\" : \"kept the downloaded copy\",\n"
        "         \"system\" : \"MacOS\"\n"
        "      },\n"
        "      {\n"
        "         \"beginTime\" : \"\",\n"
        "         \"endTime\" : \"\",\n"
        "         \"errorCode\" : -5,\n"
        "         \"errorInfo\" : \"\",\n"
        "         \"isBlock\" : true,\n"
        "         \"isMainPath\" : true,\n"
        "         \"nodeDesc\" : \"\",\n"
        "         \"nodeName\" : \"UpdateHomeZip\",\n"
        "         \"status\" : false,\n"
        "         \"statusInfo\" : \"\",\n"
        "         \"system\" : \"\"\n"
        "      }\n"
        "   ]\n"
        "]\n";
    EXPECT_EQ(fileContent(path), QByteArray(expected));

    // A second call repeats the earlier records and adds the newer one.
    pf()->SetTimeLineInfo(record("Version Update", "2024-03-05 14:07:10.000"));
    pf()->SetTimeLineInfoFinal();
    {
        const Json::Value root = parsed(fileContent(path));
        EXPECT_EQ(snapshotSizes(root), (std::vector<int>{2, 3}));
        EXPECT_EQ(root[1][0], root[0][0]);
        EXPECT_EQ(root[1][2]["nodeName"].asString(), "Version Update");
    }

    // Anything but an array or null is replaced by the new snapshot alone, also an array
    // nested deeper than the reader goes (a damaged or planted file must not end the start).
    for (const QByteArray &old : {QByteArray("not json {"), QByteArray(R"({"a": 1})"), QByteArray("null"),
                                  QByteArray(), QByteArray(QByteArray(5000, '[') + QByteArray(5000, ']'))}) {
        writeFile(path, old);
        pf()->SetTimeLineInfoFinal();
        EXPECT_EQ(snapshotSizes(parsed(fileContent(path))), std::vector<int>{3}) << old.constData();
    }
}

}  // namespace

TEST(TimeLine, AFullDiskKeepsTheEarlierSnapshots)
{
    const QString path = timeLinePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    const QByteArray earlier = "[\n   null\n]\n";
    writeFile(path, earlier);
    pf()->SetTimeLineInfo(record("UpdateConfigFile", "2024-03-05 14:07:09.042"));
    {
        testsupport::FileSizeLimit fullDisk(16);
        ASSERT_TRUE(fullDisk.active());
        pf()->SetTimeLineInfoFinal();
    }
    EXPECT_EQ(fileContent(path), earlier);
}
