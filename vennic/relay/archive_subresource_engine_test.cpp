// An archive page's sub-resources with the real engine: images, style sheets, scripts, fonts and
// workers come from the archive as the page's own origin's, and what no archive holds reaches
// the network as the page sent it.
#include "vennic/archive/resource_file_map.h"
#include "vennic/archive/zip_test_fixture.h"
#include "vennic/relay/archive_interception.h"
#include "vennic/relay/archive_origin_test_hosts.h"
#include "vennic/client/browser_host.h"
#include "vennic/client/client_handler.h"
#include "vennic/client/client_handler_test_pages.h"
#include "vennic/client/recording_delegate.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/wait_until.h"
#include "testsupport/web_page.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <gtest/gtest.h>

using namespace vennic;
using vennic::testing::HostCase;
using vennic::testing::RecordingDelegate;
using testsupport::LoopbackHttpServer;
using testsupport::runScript;
using testsupport::waitUntil;

namespace {

// The error handler sees what a script of the page's own origin throws (another origin's would
// read "Script error.").
const QByteArray kPageHtml = "<html><head><title>subs</title>"
                             "<script>window.errors = []; onerror = function (m) { errors.push(String(m)); };</script>"
                             "<link rel=\"stylesheet\" href=\"sub/s.css\"><script src=\"sub/s.js\"></script>"
                             "<script src=\"sub/throws.js\"></script><script type=\"module\" src=\"sub/m.js\"></script></head>"
                             "<body><img id=\"i\" src=\"sub/i.png\"><p id=\"p\">text</p></body></html>";
// The sheet lies in sub/, so url(f.ttf) resolves to sub/f.ttf in the archive. It holds exactly two
// rules, "#p" and "@font-face", and the first test counts them.
const QByteArray kStyle = "#p { color: rgb(1, 2, 3); }\n"
                          "@font-face { font-family: 'archived'; src: url(f.ttf); }\n";
// An image that fails to load has a naturalWidth of 0, so reading 7 back proves the archive's
// picture was decoded.
const int kImageWidth = 7;

QByteArray pngBytes()
{
    QImage image(kImageWidth, 5, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A TrueType font the system has: the archive's font must be one the engine can load.
QByteArray fontBytes()
{
    // The first file that opens wins, and the directory order isn't fixed, so no test may depend
    // on which font it is.
    for (QDirIterator it("/usr/share/fonts", {"*.ttf"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    // Without a font the set-up still builds the archive, with an empty sub/f.ttf; the test that
    // loads the font asserts first that there is one.
    return QByteArray();
}

// Waits for the page's promise-returning expression and gives its JSON text.
QJsonObject await(const RefPtr<Browser> &page, const QString &expression)
{
    // Clearing window.result first keeps an earlier call's answer from being taken for this one's.
    // The closing 0 makes the script's own value a plain number instead of a promise. Nothing
    // handles a rejection: the result then stays null and the wait below runs to its limit.
    runScript(page->GetQtPage(), QStringLiteral("window.result = null; (%1).then(function (r) {"
                                                " window.result = JSON.stringify(r); }); 0")
                                     .arg(expression));
    QString text;
    // A null result reads as empty text, while JSON text is never empty, so empty means "not
    // settled yet".
    waitUntil([&] {
        text = runScript(page->GetQtPage(), "window.result").toString();
        return !text.isEmpty();
    }, 30000);
    // After a timeout the text is empty and so is the object: the callers' lookups give "", 0 or
    // false, and their expectations fail there. The expression must resolve to an object, since an
    // array or a bare string would also come out empty here.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Runs each test against the plain or the secure host, as the parameter says. The servers, the
// archives and their directory are made once and shared by the suite, while each test opens a page
// of its own. The same paths exist on both hosts, so one test body serves both cases.
class ArchiveSubresourceTest : public ::testing::TestWithParam<HostCase> {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        plain = new LoopbackHttpServer;
        secure = new LoopbackHttpServer;
        vennic::testing::serveAsSecureHost(secure);
        // Only paths that the archive lacks get an answer here: /api/echo lies outside the
        // archive's folders, the others inside sub/. No answer is set for /sub/missing.png, which
        // the second test expects to fail as an image.
        for (LoopbackHttpServer *server : {plain, secure}) {
            server->setResponse("/api/echo", LoopbackHttpServer::ok("echoed", "text/plain"));
            for (const char *path : {"/sub/put", "/sub/gone", "/sub/beacon"})
                server->setResponse(path, LoopbackHttpServer::ok("from network", "text/plain"));
        }
        // The keys are paths within the archive and match the address path without its leading
        // slash: /sub/s.css is "sub/s.css".
        const QMap<QString, QByteArray> files{{"page.html", kPageHtml},
                                              {"sub/s.css", kStyle},
                                              {"sub/s.js", "window.fromScript = 'ran';"},
                                              {"sub/throws.js", "throw new Error('boom');"},
                                              {"sub/m.js", "window.fromModule = 'module';"},
                                              {"sub/i.png", pngBytes()},
                                              {"sub/f.ttf", fontBytes()},
                                              {"sub/w.js", "postMessage('worker ' + self.location.origin);"}};
        // Each host has its own archive file with the same content. The map's key is the host
        // alone, without the server's port, and its password must be the one the zip was made
        // with.
        for (const char *host : {vennic::testing::kPlainHost, vennic::testing::kSecureHost}) {
            const QString archive = dir->filePath(QString::fromLatin1(host) + ".zip");
            ASSERT_TRUE(vennic::testing::MakeZip(dir->path(), archive, "pw", files));
            vennic::InsertResourceFileMap(QString::fromLatin1(host).toStdWString(), archive.toStdWString(), L"pw");
        }
    }
    static void TearDownTestSuite()
    {
        delete plain;
        delete secure;
        delete dir;
    }

    void SetUp() override
    {
        // The test main sets this flag before any test runs. A fatal failure here keeps the test
        // body from running, so a certificate problem shows as itself and not as a page that fails
        // to load.
        if (GetParam().secure)
            ASSERT_TRUE(vennic::testing::g_secureHostTrusted) << "test certificate not made or not trusted";
        handler = std::make_shared<ClientHandler>(&delegate);
        page = vennic::testing::openLoadedPage(handler, delegate, hostOrigin() + "/page.html");
        ASSERT_TRUE(page);
        // The relay is found among the page's child objects and belongs to the page, so this
        // pointer is good only while the page lives.
        relay = page->GetQtPage()->findChild<ArchiveInterception *>();
        ASSERT_TRUE(relay);
        // Without an active relay the page's content could have come another way, and the results
        // below would say nothing about interception.
        ASSERT_EQ(relay->state(), ArchiveInterception::State::Active);
    }
    void TearDown() override { vennic::testing::closeAllPages(handler); }

    LoopbackHttpServer *server() const { return GetParam().secure ? secure : plain; }
    QString hostOrigin() const
    {
        // The first arg() call fills %1 and %2 together, the second puts the port in %3. The
        // worker's answer is compared with this text, and a browser's origin leaves out a default
        // port, so the server has to listen on another one.
        return QStringLiteral("%1://%2:%3")
            .arg(GetParam().secure ? "https" : "http", GetParam().host)
            .arg(server()->port());
    }
    // The last request the network got for target, or one without a method.
    LoopbackHttpServer::Request received(const QByteArray &target) const
    {
        // Searching from the end gives the latest request, as the server is shared by the suite's
        // tests.
        const auto requests = server()->requests();
        for (int i = requests.size() - 1; i >= 0; --i) {
            if (requests[i].target == target)
                return requests[i];
        }
        return LoopbackHttpServer::Request();
    }

    static QTemporaryDir *dir;
    static LoopbackHttpServer *plain;
    static LoopbackHttpServer *secure;
    RecordingDelegate delegate;
    RefPtr<ClientHandler> handler;
    RefPtr<Browser> page;
    ArchiveInterception *relay = nullptr;
};

QTemporaryDir *ArchiveSubresourceTest::dir = nullptr;
LoopbackHttpServer *ArchiveSubresourceTest::plain = nullptr;
LoopbackHttpServer *ArchiveSubresourceTest::secure = nullptr;

TEST_P(ArchiveSubresourceTest, SubResourcesComeFromTheArchiveAsTheOriginsOwn)
{
    ASSERT_FALSE(fontBytes().isEmpty()) << "no TrueType font under /usr/share/fonts";
    // Whatever can throw is caught and its error text or name stored in place of the value, so one
    // failure doesn't hide the other results. fonts.load() resolves to the faces it loaded, hence
    // one for the archived family and none if no face matches.
    const QJsonObject got = await(page, R"JS(
(async function () {
  var r = {script: window.fromScript || '', style: getComputedStyle(document.getElementById('p')).color,
           image: document.getElementById('i').naturalWidth};
  try { r.font = (await document.fonts.load('16px archived')).length; } catch (e) { r.font = 'error ' + e; }
  r.worker = await new Promise(function (done) {
    var w = new Worker('sub/w.js');
    w.onmessage = function (e) { done(e.data); };
    w.onerror = function () { done('error'); };
  });
  r.module = window.fromModule || '';
  r.errors = window.errors.join('|');
  try { r.rules = document.styleSheets[0].cssRules.length; } catch (e) { r.rules = e.name; }
  try {
    var canvas = document.createElement('canvas').getContext('2d');
    canvas.drawImage(document.getElementById('i'), 0, 0);
    canvas.getImageData(0, 0, 1, 1);
    r.canvas = 'readable';
  } catch (e) { r.canvas = e.name; }
  return r;
})()
)JS");
    EXPECT_EQ(got.value("script").toString().toStdString(), "ran");
    EXPECT_EQ(got.value("style").toString().toStdString(), "rgb(1, 2, 3)");
    EXPECT_EQ(got.value("image").toInt(), kImageWidth);
    // A font error arrives as a string, which toInt() turns into 0; the message then prints the
    // error itself.
    EXPECT_EQ(got.value("font").toInt(), 1) << got.value("font").toString().toStdString();
    EXPECT_EQ(got.value("module").toString().toStdString(), "module");
    // As the page's own origin's: error details, style rules and image pixels can be read.
    EXPECT_EQ(got.value("errors").toString().toStdString(), "Uncaught Error: boom");
    // The rules of another origin's sheet can't be read: the script would store the exception's
    // name, which counts as 0 here.
    EXPECT_EQ(got.value("rules").toInt(), 2) << got.value("rules").toString().toStdString();
    EXPECT_EQ(got.value("canvas").toString().toStdString(), "readable");
    // A worker runs only from its page's own origin.
    EXPECT_EQ(got.value("worker").toString().toStdString(), QString("worker " + hostOrigin()).toStdString());
    // Nothing the archive holds may have reached the server. The other test does send requests
    // under /sub/ to the same server, so this check relies on running before it, as the order of
    // declaration gives.
    for (const auto &request : server()->requests())
        EXPECT_FALSE(request.target.startsWith("/sub/") || request.target == "/page.html") << request.target.toStdString();
}

// Requests for paths no archive holds, inside the archive's folders (they pause and go on) or
// not, reach the network with the method and the body the page gave them.
TEST_P(ArchiveSubresourceTest, WhatNoArchiveHoldsReachesTheNetworkAsSent)
{
    // All requests go to the page's own origin, so PUT and DELETE need no preflight that would
    // show up as a further request. Each step waits for its answer except the beacon, whose return
    // value tells only that it was queued.
    const QJsonObject got = await(page, R"JS(
(async function () {
  var r = {};
  r.post = await (await fetch('/api/echo', {method: 'POST', body: 'posted=1'})).text();
  r.put = await (await fetch('/sub/put', {method: 'PUT', body: 'put body', headers: {'Content-Type': 'text/plain'}})).text();
  r.gone = await new Promise(function (done) {
    var x = new XMLHttpRequest();
    x.open('DELETE', '/sub/gone');
    x.onload = function () { done(x.status + ' ' + x.responseText); };
    x.onerror = function () { done('error'); };
    x.send('deleted body');
  });
  r.beacon = navigator.sendBeacon('/sub/beacon', 'beacon body');
  r.image = await new Promise(function (done) {
    var i = new Image();
    i.onload = function () { done('loaded'); };
    i.onerror = function () { done('failed'); };
    i.src = '/sub/missing.png';
  });
  return r;
})()
)JS");
    // The server's text is fixed, so this shows only that an answer came back; the body sent is
    // checked against the server's record below.
    EXPECT_EQ(got.value("post").toString().toStdString(), "echoed");
    EXPECT_EQ(got.value("put").toString().toStdString(), "from network");
    EXPECT_EQ(got.value("gone").toString().toStdString(), "200 from network");
    EXPECT_TRUE(got.value("beacon").toBool());
    EXPECT_EQ(got.value("image").toString().toStdString(), "failed");

    struct Row {
        QByteArray target, method, body;
    };
    const Row rows[] = {{"/api/echo", "POST", "posted=1"},
                        {"/sub/put", "PUT", "put body"},
                        {"/sub/gone", "DELETE", "deleted body"},
                        {"/sub/beacon", "POST", "beacon body"},
                        {"/sub/missing.png", "GET", ""}};
    // The page never learns when the beacon arrives, so the server is asked until it has one; an
    // empty method means none yet.
    ASSERT_TRUE(waitUntil([&] { return !received("/sub/beacon").method.isEmpty(); }));
    for (const Row &row : rows) {
        const auto request = received(row.target);
        EXPECT_EQ(request.method.toStdString(), row.method.toStdString()) << row.target.toStdString();
        EXPECT_EQ(request.body.toStdString(), row.body.toStdString()) << row.target.toStdString();
    }
    // A lower bound, since other requests under sub/, such as the missing image, may pause as
    // well. The post to /api/echo isn't counted on, as it lies outside the archive's folders.
    EXPECT_GE(relay->pausedRequests(), 3) << "the put, the delete and the beacon went through the relay";
}

INSTANTIATE_TEST_SUITE_P(Hosts, ArchiveSubresourceTest, vennic::testing::BothHostCases(), vennic::testing::HostCaseName);

}  // namespace
