// Downloads against the in-process loopback server. Every failure must leave a file
// that was already there byte for byte as it was.
#include "apps/ebank/services/pubfunc/pubfunc.h"

#include "testsupport/file_size_limit.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/test_environment.h"
#include "testsupport/test_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using testsupport::fileContent;
using testsupport::writeFile;

using Server = testsupport::LoopbackHttpServer;
using Delivery = Server::Delivery;

// One instance serves all tests here, so a time or size limit set by one test stays in force until
// it is set back.
pubFunc *pf() { return pubFunc::GetInstance(); }

const QByteArray kOld = "old content\n\x01\x02";
// 4107 bytes: 11 of text and 4096 of filler. It differs from kOld in length and content, so a
// partly replaced file can't pass for either.
const QByteArray kBody = QByteArray("fresh body ") + QByteArray(4096, 'z');

// Builds a 200 response with kBody whose delivery goes wrong as told; it serves the cut
// connections as well as the stalled ones.
Server::Response stalled(Delivery delivery)
{
    Server::Response r = Server::ok(kBody);
    r.delivery = delivery;
    return r;
}

// Starts a download into path and waits for its answer.
bool download(const QString &path, const QString &url, const QString *expectedMd5 = nullptr)
{
    // The download belongs to this local object. If no answer comes within the wait, leaving the
    // function destroys the owner and with it the request, so the callback can't run later on dead
    // locals.
    QObject owner;
    int answers = 0;
    bool ok = false;
    const auto done = [&](bool result) { ++answers, ok = result; };
    if (expectedMd5)
        pf()->downloadFile(path, url, *expectedMd5, &owner, done);
    else
        pf()->downloadFile(path, url, &owner, done);
    // The answer must come through the event loop, never from inside downloadFile, so a caller can
    // finish its own setup first.
    EXPECT_EQ(answers, 0) << "answered before the event loop ran";
    QTest::qWaitFor([&] { return answers > 0; }, 30000);
    // Keeps the loop running a little longer, so that a second answer, say from both the time
    // limit and the finished signal, would be counted.
    QTest::qWait(20);
    EXPECT_EQ(answers, 1);
    return ok;
}

// Defined before every test that shortens the limit: the limit the client starts with.
TEST(PubFuncNetworkLimit, StartsAtTenSeconds)
{
    // The fixture below puts back this same value after each of its tests, so the two numbers must
    // change together.
    EXPECT_EQ(pf()->networkTimeoutMs(), 10000);
}

class PubFuncNetwork : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        ASSERT_TRUE(dir.isValid());
        // Stalls end at this limit instead of the real 10,000 ms.
        pf()->setNetworkTimeoutMs(800);
    }
    // The limit lives in the shared instance and would otherwise stay at 800 ms for later tests.
    void TearDown() override { pf()->setNetworkTimeoutMs(10000); }

    QString file(const QString &name = QStringLiteral("target.bin")) const { return dir.filePath(name); }

    Server server;
    QTemporaryDir dir;
};

// Tries the ways a transfer can end. Only status 200 without a network error may replace the file;
// other success codes are refused too, since 204 carries no body and 206 only a part of one.
TEST_F(PubFuncNetwork, DownloadWritesOnlyAFinished200)
{
    Server::Response noContent = Server::status(204);
    Server::Response partial = Server::ok(kBody);
    partial.status = 206;
    server.setResponse(QStringLiteral("/ok"), Server::ok(kBody));
    server.setResponse(QStringLiteral("/empty"), Server::ok(QByteArray()));
    server.setResponse(QStringLiteral("/404"), Server::status(404, "no such file"));
    server.setResponse(QStringLiteral("/500"), Server::status(500, "server broke"));
    // The redirect leads to a path that would succeed, so following it would wrongly turn this
    // case into a success.
    server.setResponse(QStringLiteral("/302"), Server::redirect(302, server.url(QStringLiteral("/ok")).toEncoded()));
    server.setResponse(QStringLiteral("/204"), noContent);
    server.setResponse(QStringLiteral("/206"), partial);
    // The stalled transfers end through the time limit, which aborts them; the cut ones finish by
    // themselves with a network error.
    server.setResponse(QStringLiteral("/stall-head"), stalled(Delivery::StallBeforeHeaders));
    server.setResponse(QStringLiteral("/stall-body"), stalled(Delivery::StallMidBody));
    server.setResponse(QStringLiteral("/cut-head"), stalled(Delivery::CutBeforeHeaders));
    server.setResponse(QStringLiteral("/cut-body"), stalled(Delivery::CutMidBody));

    struct Case { const char *what; QString url; bool ok; QByteArray after; } cases[] = {
        {"200", server.url(QStringLiteral("/ok")).toString(), true, kBody},
        {"empty 200", server.url(QStringLiteral("/empty")).toString(), true, QByteArray()},
        {"404 with body", server.url(QStringLiteral("/404")).toString(), false, kOld},
        {"500 with body", server.url(QStringLiteral("/500")).toString(), false, kOld},
        {"redirect not followed", server.url(QStringLiteral("/302")).toString(), false, kOld},
        {"204", server.url(QStringLiteral("/204")).toString(), false, kOld},
        {"206", server.url(QStringLiteral("/206")).toString(), false, kOld},
        {"stall before headers", server.url(QStringLiteral("/stall-head")).toString(), false, kOld},
        {"stall mid-body", server.url(QStringLiteral("/stall-body")).toString(), false, kOld},
        {"cut before headers", server.url(QStringLiteral("/cut-head")).toString(), false, kOld},
        {"cut mid-body", server.url(QStringLiteral("/cut-body")).toString(), false, kOld},
        {"refused port", Server::refusedUrl(QStringLiteral("/ok")).toString(), false, kOld},
    };
    for (const auto &c : cases) {
        // The old content is put back before each case, because the cases that succeed replace it.
        writeFile(file(), kOld);
        EXPECT_EQ(download(file(), c.url), c.ok) << c.what;
        EXPECT_EQ(fileContent(file()), c.after) << c.what;
    }
    // The redirect's target was never asked for.
    int okRequests = 0;
    // Only the "200" case asks for /ok directly, so the count is 1; a followed redirect would make
    // it 2.
    for (const auto &r : server.requests())
        okRequests += r.target == "/ok";
    EXPECT_EQ(okRequests, 1);
    // No temporary file is left beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("target.bin")});
}

// The body is held in memory until it is checked, so its size has a limit: announced or not,
// a larger body fails and leaves the old file. An announced one fails before it has arrived
// (the time limit here is long, so waiting for the stalled rest would not answer in time).
TEST_F(PubFuncNetwork, DownloadLargerThanTheLimitFailsAndKeepsTheOldFile)
{
    // The limit itself is still allowed: 1000 bytes pass and 1001 fail.
    const qint64 limit = 1000;
    pf()->setDownloadMaxBytes(limit);
    // Far beyond the 30000 ms that download() waits, so a case that ended only by the time limit
    // would be reported as unanswered.
    pf()->setNetworkTimeoutMs(120000);
    Server::Response unannounced = Server::ok(QByteArray(5000, 'u'));
    // Without the header the announced length reads as 0 and passes the first check, so only the
    // count of bytes received can stop this body.
    unannounced.sendContentLength = false;
    Server::Response announcedThenStalled = Server::ok(QByteArray(1000000, 'a'));
    announcedThenStalled.delivery = Delivery::StallMidBody;
    // The 100 bytes that arrive stay below the limit of 1000, so the refusal can only come from
    // the announced 1000000.
    announcedThenStalled.bodyBytesSent = 100;
    Server::Response overByOne = Server::ok(QByteArray(limit + 1, 'o'));
    overByOne.sendContentLength = false;
    server.setResponse(QStringLiteral("/at-limit"), Server::ok(QByteArray(limit, 'l')));
    server.setResponse(QStringLiteral("/over-by-one"), overByOne);
    server.setResponse(QStringLiteral("/unannounced"), unannounced);
    server.setResponse(QStringLiteral("/announced"), announcedThenStalled);
    const struct { const char *path; bool ok; QByteArray after; } cases[] = {
        {"/at-limit", true, QByteArray(limit, 'l')},
        {"/over-by-one", false, kOld},
        {"/unannounced", false, kOld},
        {"/announced", false, kOld},
    };
    for (const auto &c : cases) {
        writeFile(file(), kOld);
        EXPECT_EQ(download(file(), server.url(QString::fromLatin1(c.path)).toString()), c.ok) << c.path;
        EXPECT_EQ(fileContent(file()), c.after) << c.path;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("target.bin")});
    // Put back for the tests that follow: 128 << 20 is 134217728 bytes. TearDown restores only the
    // time limit.
    pf()->setDownloadMaxBytes(qint64(128) << 20);
}

TEST_F(PubFuncNetwork, DownloadCreatesAnEmptyFileForAnEmptyBody)
{
    server.setResponse(QStringLiteral("/empty"), Server::ok(QByteArray()));
    // An empty body with status 200 is a valid result: the write still takes place and creates the
    // file.
    EXPECT_TRUE(download(file(QStringLiteral("new.bin")), server.url(QStringLiteral("/empty")).toString()));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("new.bin"))));
    EXPECT_EQ(fileContent(file(QStringLiteral("new.bin"))), QByteArray());
}

TEST_F(PubFuncNetwork, DownloadReportsAnUnwritableTarget)
{
    server.setResponse(QStringLiteral("/ok"), Server::ok(kBody));
    const QString url = server.url(QStringLiteral("/ok")).toString();
    // The transfer itself succeeds here; it is the write that fails, because the parent folder is
    // missing and is not created.
    EXPECT_FALSE(download(dir.filePath(QStringLiteral("missing/target.bin")), url));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    writeFile(dir.filePath(QStringLiteral("folder/inside")), kOld);
    // A folder standing at the target path is neither replaced nor emptied.
    EXPECT_FALSE(download(dir.filePath(QStringLiteral("folder")), url));
    EXPECT_EQ(fileContent(dir.filePath(QStringLiteral("folder/inside"))), kOld);
}

TEST_F(PubFuncNetwork, DownloadWithDigestCommitsOnlyAMatch)
{
    server.setResponse(QStringLiteral("/zip"), Server::ok(kBody));
    const QString url = server.url(QStringLiteral("/zip")).toString();
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(kBody, QCryptographicHash::Md5).toHex());

    // An empty digest does not mean "no check". This overload always passes a digest on, and the
    // 32 hex digits of a real MD5 never equal an empty string. To skip the check, a caller uses
    // the overload without a digest.
    struct Case { const char *what; QString digest; bool ok; QByteArray after; } cases[] = {
        {"mismatch", QStringLiteral("0123456789abcdef0123456789abcdef"), false, kOld},
        {"empty digest", QString(), false, kOld},
        {"lower case", md5, true, kBody},
        {"upper case", md5.toUpper(), true, kBody},
    };
    for (const auto &c : cases) {
        writeFile(file(), kOld);
        EXPECT_EQ(download(file(), url, &c.digest), c.ok) << c.what;
        EXPECT_EQ(fileContent(file()), c.after) << c.what;
    }
}

// Destroying the owner is the way to cancel a download. The callback is then never called, so code
// that waits for an answer must not outlive the owner it passed.
TEST_F(PubFuncNetwork, DownloadEndsWithItsOwnerUnansweredAndLeavesTheFile)
{
    server.setResponse(QStringLiteral("/stall-head"), stalled(Delivery::StallBeforeHeaders));
    server.setResponse(QStringLiteral("/stall-body"), stalled(Delivery::StallMidBody));
    for (const char *path : {"/stall-head", "/stall-body"}) {
        writeFile(file(), kOld);
        auto owner = std::make_unique<QObject>();
        int answers = 0;
        // Taken before the request, so the wait below ends only once this request has reached the
        // server and the owner dies in the middle of a transfer.
        const int before = server.requestCount();
        pf()->downloadFile(file(), server.url(QString::fromLatin1(path)).toString(), owner.get(),
                           [&](bool) { ++answers; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount() > before; }, 10000)) << path;
        // Gives the first part of the body time to arrive in the stalled-body case.
        QTest::qWait(50);
        // Takes the request and its timer along, because they hang on an object that is a child of
        // the owner.
        owner.reset();
        // The limit is 800 ms, so a timer that had survived would have fired by now and raised the
        // count.
        QTest::qWait(1200);  // past the time limit
        EXPECT_EQ(answers, 0) << path;
        EXPECT_EQ(fileContent(file()), kOld) << path;
    }
}

// downloadFileFromURL writes the data as it arrives and returns its result directly, so the
// download() helper is not needed. The target must still change only when the whole transfer has
// succeeded.
TEST_F(PubFuncNetwork, StreamedDownloadIsAllOrNothing)
{
    server.setResponse(QStringLiteral("/ok"), Server::ok(kBody));
    server.setResponse(QStringLiteral("/404"), Server::status(404, "no such file"));
    server.setResponse(QStringLiteral("/302"), Server::redirect(302, "/ok"));
    server.setResponse(QStringLiteral("/stall-body"), stalled(Delivery::StallMidBody));
    server.setResponse(QStringLiteral("/cut-body"), stalled(Delivery::CutMidBody));

    // idleMs limits the silence between two arrivals, not the whole transfer, and 0 means no
    // limit. The stalled body uses 300 to end soon.
    struct Case { const char *what; QString url; int idleMs; bool ok; QByteArray after; } cases[] = {
        {"200", server.url(QStringLiteral("/ok")).toString(), 2000, true, kBody},
        {"200 without idle limit", server.url(QStringLiteral("/ok")).toString(), 0, true, kBody},
        {"404", server.url(QStringLiteral("/404")).toString(), 2000, false, kOld},
        {"redirect", server.url(QStringLiteral("/302")).toString(), 2000, false, kOld},
        {"idle mid-body", server.url(QStringLiteral("/stall-body")).toString(), 300, false, kOld},
        {"cut mid-body", server.url(QStringLiteral("/cut-body")).toString(), 2000, false, kOld},
        {"refused port", Server::refusedUrl().toString(), 2000, false, kOld},
    };
    for (const auto &c : cases) {
        writeFile(file(), kOld);
        EXPECT_EQ(pf()->downloadFileFromURL(c.url, file(), c.idleMs), c.ok) << c.what;
        EXPECT_EQ(fileContent(file()), c.after) << c.what;
    }

    const int before = server.requestCount();
    // The file is opened before the request is made, so a missing folder fails without any
    // traffic.
    EXPECT_FALSE(pf()->downloadFileFromURL(server.url(QStringLiteral("/ok")).toString(),
                                           dir.filePath(QStringLiteral("missing/target.bin")), 2000));
    EXPECT_EQ(server.requestCount(), before) << "nothing is sent when the file cannot be written";
}

// Covers both download methods, with a body of 4107 bytes and one of 10, because an error while
// storing the data must reach the caller in each case.
TEST_F(PubFuncNetwork, DownloadsOnAFullDiskFailAndKeepTheOldFile)
{
    server.setResponse(QStringLiteral("/ok"), Server::ok(kBody));
    server.setResponse(QStringLiteral("/small"), Server::ok("short body"));
    const QString url = server.url(QStringLiteral("/ok")).toString();
    const QString small = server.url(QStringLiteral("/small")).toString();
    const QString smallMd5 =
        QString::fromLatin1(QCryptographicHash::hash("short body", QCryptographicHash::Md5).toHex());
    // Wrapping each call in a function lets the loop run both kinds of download under the same
    // conditions.
    const struct Case {
        const char *what;
        std::function<bool()> download;
    } cases[] = {
        {"whole body", [&] { return download(file(), url); }},
        {"small body", [&] { return download(file(), small); }},
        {"small body with its digest", [&] { return download(file(), small, &smallMd5); }},
        {"streamed", [&] { return pf()->downloadFileFromURL(url, file(), 2000); }},
        {"streamed small body", [&] { return pf()->downloadFileFromURL(small, file(), 2000); }},
    };
    for (const Case &c : cases) {
        writeFile(file(), kOld);
        // Set only after the old file has been written, and gone at the end of each round, so that
        // it does not hinder the next writeFile.
        testsupport::FileSizeLimit fullDisk(4);
        ASSERT_TRUE(fullDisk.active());
        EXPECT_FALSE(c.download()) << c.what;
        EXPECT_EQ(fileContent(file()), kOld) << c.what;
    }
}

TEST_F(PubFuncNetwork, GetHtml)
{
    server.setResponse(QStringLiteral("/ip"), Server::ok("a<br/>ip=1.2.3.4", "text/html"));
    // The length is given because the literal holds a zero byte: 6 + 1 + 5 = 12. Without it
    // QByteArray would stop at that byte, and the test would not show that GetHtml cuts the text
    // there.
    server.setResponse(QStringLiteral("/zero"), Server::ok(QByteArray("before\0after", 12), "text/html"));
    server.setResponse(QStringLiteral("/404"), Server::status(404, "missing page"));
    server.setResponse(QStringLiteral("/stall"), stalled(Delivery::StallBeforeHeaders));

    EXPECT_EQ(pf()->GetHtml(server.url(QStringLiteral("/ip")).toString()), QStringLiteral("a<br/>ip=1.2.3.4"));
    EXPECT_EQ(pf()->GetHtml(server.url(QStringLiteral("/zero")).toString()), QStringLiteral("before"));
    // The error page has a body, but an HTTP error counts as a failure and its text is dropped.
    EXPECT_EQ(pf()->GetHtml(server.url(QStringLiteral("/404")).toString()), QString());
    // Ends at the fixture's 800 ms limit. A caller can't tell this from an empty page, since both
    // give an empty string.
    EXPECT_EQ(pf()->GetHtml(server.url(QStringLiteral("/stall")).toString()), QString());
    EXPECT_EQ(pf()->GetHtml(Server::refusedUrl().toString()), QString());
}

}  // namespace
