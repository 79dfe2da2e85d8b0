// The start-up time line: records kept for the run, snapshots appended to a file.
#include "apps/ebank/services/pubfunc/pubfunc.h"

#include "apps/ebank/services/config/datapaths.h"
#include "apps/ebank/services/wholefile/limitedfile.h"
#include "apps/ebank/services/wholefile/wholefile.h"
#include "vennic/common/jsontext.h"

#include <QDateTime>

#include <json/json.h>

std::string pubFunc::GetCurrentTimeString()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toStdString();
}

tagTimeLineInfo pubFunc::StartTimeLineRecord(const std::string &nodeName, const std::string &nodeDesc)
{
    tagTimeLineInfo record;
    record.system = "MacOS";
    record.beginTime = GetCurrentTimeString();
    record.nodeName = nodeName;
    record.nodeDesc = nodeDesc;
    record.isBlock = true;
    record.isMainPath = true;
    record.status = true;
    record.errorCode = 0;
    return record;
}

void pubFunc::SetTimeLineInfo(tagTimeLineInfo info)
{
    Json::Value record(Json::objectValue);
    record["system"] = info.system;
    record["beginTime"] = info.beginTime;
    record["endTime"] = info.endTime;
    record["nodeName"] = info.nodeName;
    record["nodeDesc"] = info.nodeDesc;
    record["isBlock"] = info.isBlock;
    record["isMainPath"] = info.isMainPath;
    record["status"] = info.status;
    record["errorCode"] = static_cast<Json::Int>(info.errorCode);
    record["errorInfo"] = info.errorInfo;
    record["statusInfo"] = info.statusInfo;
    m_timeLine.append(record);
}

void pubFunc::SetTimeLineInfoFinal()
{
    const QString path = DataPaths::timeLineFile();

    // Earlier snapshots are kept when the file holds an array (or null); anything else,
    // a damaged or hostile file included, is replaced.
    Json::Value root;
    QByteArray existing;
    if (ReadLimitedFile(path, kMaxTextFileBytes, existing) == LimitedFile::Opened) {
        Json::Value parsed;
        if (ReadJsonValue(Json::CharReaderBuilder(), existing.toStdString(), parsed)
            && (parsed.isArray() || parsed.isNull()))
            root = parsed;
    }
    root.append(m_timeLine);

    // jsoncpp's styled form with three-space indentation, as the readers of the file expect.
    Json::StyledWriter writer;
    const std::string styled = writer.write(root);

    // Written whole or not at all; a file that cannot be written stays as it was.
    WriteWholeFile(path, QByteArray::fromStdString(styled));
}
