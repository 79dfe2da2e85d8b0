/*
 * Runs the upload command against a loopback HTTP server and checks both ends, the form that
 * arrives there and the text the page receives. That text is a first line, empty on success and
 * otherwise the failure, then a line end and the device description as JSON. The tests cover a
 * missing dump, a complete upload, and a server that fails, answers with an error message or
 * stalls. The dump file, the configuration and the server are shared by the process, so each test
 * sets up the state it needs and counts requests from its own starting point.
 */
#include "apps/ebank/ebank_ui/receivedsyncmsg/networkcommands_fixture_test.h"

#include "apps/ebank/services/config/buildsettings.h"
#include "apps/ebank/services/config/config.h"
#include "apps/ebank/services/pubfunc/pubfunc.h"
#include "testsupport/log_capture.h"
#include "testsupport/test_files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>

#include <gtest/gtest.h>

using nettest::Dispatcher;

namespace {

// The server's prepared answers are registered under this path, and the request target is compared
// with it.
const QString kUploadPath = QStringLiteral("/Assistant_Manage_DLRB_Local/dmpupload");

// Must be the same path the command builds, beside the running executable; otherwise the command
// would not find the file written here.
QString dumpPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/crash/RWMiniLinuxDump.dmp");
}

// The dump file for one test.
class Dump
{
public:
    // The file exists for as long as this object does. The destructor removes the whole crash
    // directory, also when a failed ASSERT leaves the test early, so no dump remains for the next
    // test.
    explicit Dump(const QByteArray &bytes) { testsupport::writeFile(dumpPath(), bytes); }
    ~Dump() { QDir(QFileInfo(dumpPath()).path()).removeRecursively(); }
};

// The raw header lines and the raw bytes of one form part, without the blank line between them.
struct Part
{
    QByteArray headers;
    QByteArray body;
};

// The parts of a multipart/form-data body, in order.
QList<Part> formParts(const testsupport::LoopbackHttpServer::Request &request)
{
    const QByteArray type = request.header("Content-Type");
    const int at = type.indexOf("boundary=");
    // A request of another type, or one without a boundary, yields no parts, which the caller sees
    // as a wrong part count.
    if (!type.startsWith("multipart/form-data") || at < 0)
        return {};
    // Skips the 9 characters of "boundary=". The value may be quoted, and the quotes are not part
    // of the delimiter in the body.
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    QList<Part> parts;
    const QByteArray delimiter = "--" + boundary;
    int pos = request.body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // The final delimiter is followed by two dashes, which marks the end of the form.
        if (request.body.mid(pos, 2) == "--")
            break;
        pos += 2;  // line end after the delimiter
        // The line end before a delimiter belongs to the delimiter, not to the body. Searching for
        // both together keeps those two bytes out of the part.
        const int next = request.body.indexOf("\r\n" + delimiter, pos);
        // A part without a following delimiter is incomplete and is left out.
        if (next < 0)
            break;
        const QByteArray whole = request.body.mid(pos, next - pos);
        // The first blank line ends the headers; 4 is the length of the two line ends. Later blank
        // lines stay in the body, which matters for binary content.
        const int split = whole.indexOf("\r\n\r\n");
        parts.push_back({whole.left(split), whole.mid(split + 4)});
        // Moves past the line end onto the delimiter itself, where the loop expects to stand: with
        // next at 100, the delimiter starts at 102.
        pos = next + 2;
    }
    return parts;
}

QJsonObject description(const QString &replyText)
{
    // Cuts at the first CRLF. Qt's indented JSON uses plain line feeds, so this pair can only be
    // the one that ends the first line. On success it stands at position 0 and the JSON starts at
    // 2.
    const int lineEnd = replyText.indexOf(QStringLiteral("\r\n"));
    return QJsonDocument::fromJson(replyText.mid(lineEnd + 2).toUtf8()).object();
}

}  // namespace

TEST(UploadCommand, WithoutADumpNothingIsSent)
{
    Dispatcher d;
    // Guarantees that opening the dump fails, whatever an earlier run left behind.
    QDir(QFileInfo(dumpPath()).path()).removeRecursively();
    // These two settings come back as ifStartup and ifUpdate, so known values are stored before
    // the call.
    Config::GetInstance()->setItem(QStringLiteral("QuitMode"), QStringLiteral("false"));
    Config::GetInstance()->setItem(QStringLiteral("checkUpdate"), QStringLiteral("1"));
    const int before = nettest::server().requestCount();

    const QString reply = d.call("UploadDeviceInfo", {QStringLiteral("ignored")}).value(0).toString();
    const QString failure = QStringLiteral("文件") + dumpPath() + QStringLiteral("打开失败\r\n");
    // Stops here on another beginning, since the rest of the test cuts the reply by the length of
    // this text.
    ASSERT_TRUE(reply.startsWith(failure)) << reply.toStdString();
    EXPECT_EQ(nettest::server().requestCount(), before);

    // The description, indented, members in key order.
    const QString json = reply.mid(failure.size());
    EXPECT_TRUE(json.startsWith(QStringLiteral("{\n    \"cid\": "))) << json.toStdString();
    const BuildSettings &settings = BuildSettings::instance();
    const QJsonObject d1 = description(reply);
    EXPECT_EQ(d1.keys(), QStringList({"cid", "clientversion", "ifStartup", "ifUpdate", "os", "plain", "token", "userid"}));
    EXPECT_EQ(d1.value("cid").toString(), settings.uploadClientId());
    EXPECT_EQ(d1.value("clientversion").toString(), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(d1.value("ifStartup").toString(), QStringLiteral("false"));
    EXPECT_EQ(d1.value("ifUpdate").toString(), QStringLiteral("1"));
    EXPECT_EQ(d1.value("os").toString(), pubFunc::GetInstance()->LocalSysInfor());
    // The description carries just the first 141 characters of the token text, and the cut has to
    // fall right after a closing quote.
    EXPECT_EQ(d1.value("token").toString(), settings.uploadTokenText().left(141));
    EXPECT_TRUE(d1.value("token").toString().endsWith(QLatin1Char('"')));
    EXPECT_EQ(d1.value("userid").toString(), QStringLiteral("12345678"));
    bool isNumber = false;
    const qint64 plain = d1.value("plain").toString().toLongLong(&isNumber);
    EXPECT_TRUE(isNumber);
    // The value is the clock in milliseconds at the time of the call, so it is compared with a
    // tolerance of one minute rather than exactly.
    EXPECT_LE(qAbs(plain - QDateTime::currentMSecsSinceEpoch()), 60000);
}

TEST(UploadCommand, TheDumpAndTheDescriptionGoAsOneFormInOrder)
{
    Dispatcher d;
    // The length 8 is given because the text contains null bytes; without it the array would end
    // after 6. With the 70000 bytes that follow, the dump is 70008 bytes of binary data.
    const QByteArray dumpBytes = QByteArray("MDMP\x93\xa7\0\0", 8) + QByteArray(70000, '\x5a');
    Dump dump(dumpBytes);
    auto &server = nettest::server();
    server.setResponse(kUploadPath, testsupport::LoopbackHttpServer::ok("{\"code\":\"000000\"}", "application/json"));
    const int before = server.requestCount();

    testsupport::LogCapture log;
    const QString reply = d.call("UploadDeviceInfo").value(0).toString();
    EXPECT_TRUE(reply.startsWith(QStringLiteral("\r\n{\n"))) << reply.toStdString();

    // Exactly one request must have arrived, otherwise last() could return that of another test.
    ASSERT_EQ(server.requestCount(), before + 1);
    const auto request = server.requests().last();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.target, kUploadPath.toUtf8());
    const QList<Part> parts = formParts(request);
    ASSERT_EQ(parts.size(), 5) << request.body.left(2000).toStdString();
    const BuildSettings &settings = BuildSettings::instance();
    EXPECT_EQ(parts[0].headers, QByteArray("Content-Disposition: form-data; name=\"dmpfile\""));
    EXPECT_EQ(parts[0].body, QByteArray("1"));
    EXPECT_EQ(parts[1].headers, QByteArray("Content-Disposition: form-data;name=file;filename=RWMiniLinuxDump.dmp;dmpfile=1\r\n"
                                           "Content-Type: application/octet-stream"));
    // Compared inside EXPECT_TRUE, so a mismatch does not print both dumps.
    EXPECT_TRUE(parts[1].body == dumpBytes);
    EXPECT_EQ(parts[2].headers, QByteArray("Content-Disposition: form-data; name=\"token\""));
    EXPECT_EQ(parts[2].body, settings.uploadTokenText().toUtf8());
    // The form carries the whole token text, unlike the shortened one in the description.
    EXPECT_EQ(parts[2].body.size(), 166);
    EXPECT_EQ(parts[3].headers, QByteArray("Content-Disposition: form-data; name=\"plain\""));
    EXPECT_EQ(parts[3].body, settings.uploadPlainValue().toUtf8());
    EXPECT_EQ(parts[4].headers, QByteArray("Content-Disposition: form-data; name=\"data\""));
    // Dropping the two characters of the empty first line leaves the description. It is built once
    // per call, so even its time value is identical in the form and in the reply.
    EXPECT_EQ(QString::fromUtf8(parts[4].body), reply.mid(2));

    // Neither the token nor the client id nor the plain value is written to the log.
    for (const QString &secret : {settings.uploadTokenText().left(40), settings.uploadClientId(), settings.uploadPlainValue()})
        EXPECT_FALSE(log.text().contains(secret)) << log.text().toStdString();
}

TEST(UploadCommand, FailuresAndTheTimeLimitAreReportedBeforeTheDescription)
{
    Dispatcher d;
    // One dump serves all three uploads of this test, as the command only reads it.
    Dump dump("MDMP");
    auto &server = nettest::server();

    server.setResponse(kUploadPath, testsupport::LoopbackHttpServer::status(500, "broken"));
    QString reply = d.call("UploadDeviceInfo").value(0).toString();
    // A status of 500 counts as a network error in Qt, so the first line holds its error text and
    // the reply cannot begin with the line end.
    EXPECT_FALSE(reply.startsWith(QStringLiteral("\r\n"))) << reply.toStdString();
    EXPECT_TRUE(reply.contains(QStringLiteral("\r\n{\n")));

    // The server's answer never counts: a 200 with an error message is a success.
    server.setResponse(kUploadPath, testsupport::LoopbackHttpServer::ok("{\"code\":\"999999\",\"msg\":\"error\"}"));
    EXPECT_TRUE(d.call("UploadDeviceInfo").value(0).toString().startsWith(QStringLiteral("\r\n{\n")));

    // A service that never answers: the upload is cut off at the limit and says so.
    testsupport::LoopbackHttpServer::Response stall;
    stall.delivery = testsupport::LoopbackHttpServer::Delivery::StallBeforeHeaders;
    server.setResponse(kUploadPath, stall);
    receivedSyncMsg::WaitLimits limits;
    // Shortens the limit so that the command's own timer aborts the stalled request after 300 ms.
    // The text then names the timeout and not the error of the aborted reply.
    limits.uploadMs = 300;
    d.dispatcher.setWaitLimits(limits);
    reply = d.call("UploadDeviceInfo", {}, 10000).value(0).toString();
    EXPECT_TRUE(reply.startsWith(QStringLiteral("Operation timed out\r\n{\n"))) << reply.toStdString();

    // Each upload's network manager went with it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The managers are children of the dispatcher and are released through deleteLater(), so the
    // pending deletions are carried out first. An empty list then shows that none of the three
    // uploads left one behind.
    EXPECT_TRUE(d.dispatcher.findChildren<QNetworkAccessManager *>().isEmpty());
}
