// Archive pages under their host's own address, with the real engine: every capability a page
// of the host's network has, the archive page has too, and no other origin reads an entry.
#include "vennic/archive/resource_file_map.h"
#include "vennic/archive/zip_test_fixture.h"
#include "vennic/relay/archive_change_watcher.h"
#include "vennic/relay/archive_interception.h"
#include "vennic/relay/archive_origin_trust.h"
#include "vennic/relay/archive_origin_test_hosts.h"
#include "vennic/client/browser_host.h"
#include "vennic/client/client_handler.h"
#include "vennic/client/client_handler_test_pages.h"
#include "vennic/client/recording_delegate.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/wait_until.h"
#include "testsupport/web_page.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdio>

using namespace vennic;
using vennic::testing::HostCase;
using vennic::testing::RecordingDelegate;
using testsupport::LoopbackHttpServer;
using testsupport::runScript;
using testsupport::waitUntil;

namespace {

std::string text(const QJsonValue &value)
{
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}

// The same document from the archive (page.html) and from the network (netpage.html).
const QByteArray kPageHtml = "<html><head><title>probe</title></head><body>"
                             "<form id=\"f\" method=\"post\" action=\"/api/form\"><input name=\"a\" value=\"1\"></form>"
                             "</body></html>";
const QByteArray kEntryScript = "window.entry = 1;";

// What a page does with its own host; the answers land in window.probe as JSON.
const char kProbe[] = R"JS(
(function (tag) {
  window.probe = null;
  function xhr(method, url, body) {
    return new Promise(function (done) {
      var x = new XMLHttpRequest();
      x.open(method, url);
      if (body) x.setRequestHeader('Content-Type', 'application/json');
      x.onload = function () { done(x.status + ' ' + x.responseText); };
      x.onerror = function () { done('error'); };
      x.send(body || null);
    });
  }
  (async function () {
    var r = {};
    r.xhrGet = await xhr('GET', '/api/data');
    r.xhrPost = await xhr('POST', '/api/echo', '{"a":1}');
    try { r.fetch = await (await fetch('api/data')).text(); } catch (e) { r.fetch = 'error: ' + e; }
    r.entry = await xhr('GET', '/entry.js');
    r.cookieRead = document.cookie.indexOf('sid=7') >= 0;
    document.cookie = 'written=' + tag + '; path=/';
    r.cookieWritten = document.cookie.indexOf('written=' + tag) >= 0;
    await xhr('GET', '/api/cookies?from=' + tag);
    localStorage.setItem('from-' + tag, '1');
    r.storage = Object.keys(localStorage).filter(function (k) { return k.indexOf('from-') === 0; }).sort().join(',');
    r.origin = location.origin;
    window.probe = JSON.stringify(r);
  })();
})
)JS";

// Another website trying to read the host's answers.
const char kForeignRead[] = R"JS(
(function (url) {
  window.foreign = null;
  fetch(url).then(function (r) { return r.text(); })
      .then(function (t) { window.foreign = 'read: ' + t; }, function () { window.foreign = 'refused'; });
})
)JS";

class ArchiveOriginTest : public ::testing::TestWithParam<HostCase> {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        plain = new LoopbackHttpServer;
        secure = new LoopbackHttpServer;
        vennic::testing::serveAsSecureHost(secure);
        for (LoopbackHttpServer *server : {plain, secure}) {
            auto data = LoopbackHttpServer::ok("{\"v\":1}", "application/json");
            data.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("sid=7; Path=/")));
            server->setResponse("/api/data", data);
            server->setResponse("/api/echo", LoopbackHttpServer::ok("{\"ok\":true}", "application/json"));
            server->setResponse("/api/cookies", LoopbackHttpServer::ok("ok", "text/plain"));
            server->setResponse("/api/form", LoopbackHttpServer::ok("<title>form done</title>", "text/html"));
            server->setResponse("/netpage.html", LoopbackHttpServer::ok(kPageHtml, "text/html"));
            server->setResponse("/reader.html", LoopbackHttpServer::ok("<title>reader</title>", "text/html"));
        }
        for (const char *host : {vennic::testing::kPlainHost, vennic::testing::kSecureHost}) {
            const QString archive = dir->filePath(QString::fromLatin1(host) + ".zip");
            ASSERT_TRUE(vennic::testing::MakeZip(dir->path(), archive, "pw",
                                                 {{"page.html", kPageHtml}, {"entry.js", kEntryScript}}));
            vennic::InsertResourceFileMap(QString::fromLatin1(host).toStdWString(), archive.toStdWString(), L"pw");
        }
        // A host whose archive is not there.
        vennic::InsertResourceFileMap(L"absent.test", dir->filePath("absent.zip").toStdWString(), L"pw");
        // The hosts' network pages stand for the bank's own, beside its home archive: origins
        // trusted whole, which may show what the network serves.
        vennic::SetWholeOriginTrust([](const QUrl &url) {
            return url.host() == QLatin1String(vennic::testing::kPlainHost)
                   || url.host() == QLatin1String(vennic::testing::kSecureHost);
        });
    }
    static void TearDownTestSuite()
    {
        delete plain;
        delete secure;
        delete dir;
    }

    void SetUp() override { handler = std::make_shared<ClientHandler>(&delegate); }
    void TearDown() override
    {
        vennic::testing::closeAllPages(handler);
    }

    LoopbackHttpServer *server() const { return GetParam().secure ? secure : plain; }
    QString origin(const char *host) const
    {
        return QStringLiteral("%1://%2:%3")
            .arg(GetParam().secure ? "https" : "http", host)
            .arg(server()->port());
    }
    QString hostOrigin() const { return origin(GetParam().host); }

    // A page loaded to its end, or null.
    RefPtr<Browser> openLoaded(const QString &url) { return vennic::testing::openLoadedPage(handler, delegate, url); }

    QJsonObject probe(const RefPtr<Browser> &browser, const QString &tag)
    {
        runScript(browser->GetQtPage(), QStringLiteral("%1('%2'); 0").arg(QString::fromLatin1(kProbe), tag));
        QString text;
        waitUntil([&] {
            text = runScript(browser->GetQtPage(), "window.probe").toString();
            return !text.isEmpty();
        });
        return QJsonDocument::fromJson(text.toUtf8()).object();
    }

    // What another website's fetch() of url gives: "refused" or "read: <body>".
    std::string foreignRead(const RefPtr<Browser> &reader, const QString &url)
    {
        runScript(reader->GetQtPage(), QStringLiteral("%1('%2'); 0").arg(QString::fromLatin1(kForeignRead), url));
        QString result;
        waitUntil([&] {
            result = runScript(reader->GetQtPage(), "window.foreign").toString();
            return !result.isEmpty();
        });
        return result.toStdString();
    }

    // What the page's XMLHttpRequest GET of path gives: "<status> <body>", or "error".
    std::string get(const RefPtr<Browser> &page, const QString &path)
    {
        static int calls = 0;
        const QString name = QStringLiteral("got%1").arg(++calls);
        runScript(page->GetQtPage(),
                  QStringLiteral("(function(){ var x = new XMLHttpRequest(); x.open('GET', '%1');"
                                 " x.onload = function(){ window.%2 = x.status + ' ' + x.responseText; };"
                                 " x.onerror = function(){ window.%2 = 'error'; }; x.send(); })(); 0")
                      .arg(path, name));
        QString text;
        waitUntil([&] {
            text = runScript(page->GetQtPage(), "window." + name).toString();
            return !text.isEmpty();
        });
        return text.toStdString();
    }

    static ArchiveInterception *relayOf(const RefPtr<Browser> &page)
    {
        return page->GetQtPage()->findChild<ArchiveInterception *>();
    }

    const LoopbackHttpServer::Request *lastRequest(const QByteArray &target) const
    {
        static LoopbackHttpServer::Request found;
        const auto requests = server()->requests();
        for (int i = requests.size() - 1; i >= 0; --i) {
            if (requests[i].target == target) {
                found = requests[i];
                return &found;
            }
        }
        return nullptr;
    }

    static QTemporaryDir *dir;
    static LoopbackHttpServer *plain;
    static LoopbackHttpServer *secure;
    RecordingDelegate delegate;
    RefPtr<ClientHandler> handler;
};

QTemporaryDir *ArchiveOriginTest::dir = nullptr;
LoopbackHttpServer *ArchiveOriginTest::plain = nullptr;
LoopbackHttpServer *ArchiveOriginTest::secure = nullptr;

TEST_P(ArchiveOriginTest, ArchivePageBehavesAsTheHostsNetworkPage)
{
    if (GetParam().secure)
        ASSERT_TRUE(vennic::testing::g_secureHostTrusted) << "test certificate not made or not trusted";
    const QString tag = QString::fromLatin1(GetParam().name);

    // The archive page first, so that the network page finds what it left (cookies, storage).
    auto archivePage = openLoaded(hostOrigin() + "/page.html");
    ASSERT_TRUE(archivePage);
    // Its load waited for interception without telling the application of a load in between.
    EXPECT_EQ(delegate.events.count("loadStart"), 1) << delegate.events.join(' ').toStdString();
    EXPECT_TRUE(delegate.loadErrors.empty());
    const QJsonObject fromArchive = probe(archivePage, tag + "-archive");
    auto networkPage = openLoaded(hostOrigin() + "/netpage.html");
    ASSERT_TRUE(networkPage);
    const QJsonObject fromNetwork = probe(networkPage, tag + "-network");

    struct Row {
        const char *what;
        QJsonValue expected;
    };
    const Row rows[] = {
        {"xhrGet", QStringLiteral("200 {\"v\":1}")},
        {"xhrPost", QStringLiteral("200 {\"ok\":true}")},
        {"fetch", QStringLiteral("{\"v\":1}")},
        {"entry", QString("200 " + QString::fromLatin1(kEntryScript))},
        {"cookieRead", true},
        {"cookieWritten", true},
        {"origin", hostOrigin()},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(text(fromArchive.value(row.what)), text(row.expected)) << "archive page, " << row.what;
        EXPECT_EQ(text(fromNetwork.value(row.what)), text(row.expected)) << "network page, " << row.what;
    }
    // localStorage is the host's: the network page sees what the archive page stored.
    EXPECT_EQ(fromNetwork.value("storage").toString().toStdString(),
              QStringLiteral("from-%1-archive,from-%1-network").arg(tag).toStdString());

    // The host's cookies, also the one the archive page wrote, went with its requests.
    for (const QString &from : {tag + "-archive", tag + "-network"}) {
        const auto *request = lastRequest("/api/cookies?from=" + from.toLatin1());
        ASSERT_TRUE(request) << from.toStdString();
        EXPECT_TRUE(request->header("Cookie").contains("sid=7")) << request->header("Cookie").toStdString();
        EXPECT_TRUE(request->header("Cookie").contains("written=" + from.toLatin1()));
    }

    // A form posted from the archive page carries the host's origin and the page as referrer.
    runScript(archivePage->GetQtPage(), "document.getElementById('f').submit(); 0");
    ASSERT_TRUE(waitUntil([&] { return lastRequest("/api/form") != nullptr; }));
    EXPECT_EQ(lastRequest("/api/form")->header("Origin").toStdString(), hostOrigin().toStdString());
    EXPECT_EQ(lastRequest("/api/form")->header("Referer").toStdString(), QString(hostOrigin() + "/page.html").toStdString());

    // Archive paths never reach the network.
    for (const auto &request : server()->requests()) {
        EXPECT_NE(request.target.toStdString(), "/page.html");
        EXPECT_NE(request.target.toStdString(), "/entry.js");
    }
}

// The relay stands only on the road of what the archives hold: the host's other requests go
// to the network without pausing, and a host whose archive is missing pauses nothing.
TEST_P(ArchiveOriginTest, OnlyArchivePathsPause)
{
    if (GetParam().secure)
        ASSERT_TRUE(vennic::testing::g_secureHostTrusted) << "test certificate not made or not trusted";
    auto page = openLoaded(hostOrigin() + "/page.html");
    ASSERT_TRUE(page);
    ArchiveInterception *relay = relayOf(page);
    ASSERT_TRUE(relay);
    ASSERT_EQ(relay->state(), ArchiveInterception::State::Active);

    const int before = relay->pausedRequests();
    EXPECT_EQ(get(page, "/api/data"), "200 {\"v\":1}");
    EXPECT_EQ(get(page, "/netpage.html"), "200 " + kPageHtml.toStdString());
    EXPECT_EQ(get(page, "/missing/entry.js"), "404 not found");
    EXPECT_EQ(get(page, "/page.html/more"), "404 not found");
    EXPECT_EQ(relay->pausedRequests(), before);
    EXPECT_EQ(get(page, "/entry.js?v=3"), "200 " + kEntryScript.toStdString());
    EXPECT_EQ(relay->pausedRequests(), before + 1);
    EXPECT_FALSE(lastRequest("/entry.js?v=3"));

    const QString patterns =
        QJsonDocument(ArchiveChangeWatcher::Instance().patterns().patterns()).toJson(QJsonDocument::Compact);
    EXPECT_FALSE(patterns.contains("absent.test")) << patterns.toStdString();
    EXPECT_TRUE(patterns.contains(QString::fromLatin1(GetParam().host) + "/entry.js")) << patterns.toStdString();

    // The relay carries other protocol commands for its page, each answered once.
    QJsonObject result;
    QString error = "unanswered";
    relay->SendCommand("Runtime.evaluate", QJsonObject{{"expression", "document.title"}, {"returnByValue", true}},
                       [&](const QJsonObject &answer, const QString &failure) {
                           result = answer;
                           error = failure;
                       });
    ASSERT_TRUE(waitUntil([&] { return error != "unanswered"; }));
    EXPECT_EQ(error.toStdString(), "");
    EXPECT_EQ(result.value("result").toObject().value("value").toString().toStdString(), "probe");
    relay->SendCommand("No.suchCommand", QJsonObject(), [&](const QJsonObject &, const QString &failure) { error = failure; });
    ASSERT_TRUE(waitUntil([&] { return error.isEmpty() == false; }));
    EXPECT_TRUE(error.contains("No.suchCommand") || error.contains("not found")) << error.toStdString();
}

TEST_P(ArchiveOriginTest, AnotherOriginCannotReadArchiveEntries)
{
    if (GetParam().secure)
        ASSERT_TRUE(vennic::testing::g_secureHostTrusted) << "test certificate not made or not trusted";
    auto reader = openLoaded(origin(vennic::testing::kOtherHost) + "/reader.html");
    ASSERT_TRUE(reader);
    for (const QString &path : {QStringLiteral("/entry.js"), QStringLiteral("/api/data")})
        EXPECT_EQ(foreignRead(reader, hostOrigin() + path), "refused") << path.toStdString();
}

// A large answer asked for by range (as media do) arrives in parts and the rest by range; the
// same answer asked for whole arrives whole.
TEST_P(ArchiveOriginTest, LargeAnswersArriveInPartsWhenAskedByRange)
{
    if (GetParam().secure)
        ASSERT_TRUE(vennic::testing::g_secureHostTrusted) << "test certificate not made or not trusted";
    QTemporaryDir assets;
    vennic::SetResourceFileMapping(QString(assets.path() + "/").toStdString());
    const QByteArray bytes = vennic::testing::NoiseBytes(9 * 1024 * 1024);
    QFile png(assets.filePath("large.png"));
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    ASSERT_EQ(png.write(bytes), bytes.size());
    png.close();
    auto page = openLoaded(hostOrigin() + "/page.html");
    ASSERT_TRUE(page);
    const QString get = "(function(name, range){ var x = new XMLHttpRequest(); x.open('GET', '/_hv_assets/large.png');"
                        " x.responseType = 'arraybuffer'; if (range) x.setRequestHeader('Range', range);"
                        " x.onload = function(){ var b = new Uint8Array(x.response); window[name] = x.status + ' '"
                        " + b.length + ' ' + (x.getResponseHeader('Content-Range') || '-') + ' ' + b[0]; };"
                        " x.onerror = function(){ window[name] = 'error'; }; x.send(); })";
    auto result = [&](const QString &name, const QString &range) {
        runScript(page->GetQtPage(), QStringLiteral("%1('%2', '%3'); 0").arg(get, name, range));
        QString text;
        // Megabytes of base64 through the protocol: slow on a busy machine.
        waitUntil([&] {
            text = runScript(page->GetQtPage(), "window." + name).toString();
            return !text.isEmpty();
        }, 60000);
        return text.toStdString();
    };
    const int total = bytes.size();
    const int part = 8 * 1024 * 1024;
    EXPECT_EQ(result("first", "bytes=0-"), QStringLiteral("206 %1 bytes 0-%2/%3 %4")
                                               .arg(part).arg(part - 1).arg(total).arg(quint8(bytes[0])).toStdString());
    EXPECT_EQ(result("rest", QStringLiteral("bytes=%1-").arg(part)),
              QStringLiteral("206 %1 bytes %2-%3/%4 %5")
                  .arg(total - part).arg(part).arg(total - 1).arg(total).arg(quint8(bytes[part])).toStdString());
    EXPECT_EQ(result("whole", ""), QStringLiteral("200 %1 - %2").arg(total).arg(quint8(bytes[0])).toStdString());
    vennic::SetResourceFileMapping(std::string());
}

// A popup is made by the engine, which navigates it at once: its first load waits for the
// popup's own interception, so an archive page opened there has the host's address too.
TEST_P(ArchiveOriginTest, ArchivePageInAPopupHasTheHostsAddress)
{
    if (GetParam().secure)
        ASSERT_TRUE(vennic::testing::g_secureHostTrusted) << "test certificate not made or not trusted";
    QWidget parent;
    parent.resize(400, 300);
    delegate.popupParent = &parent;
    auto opener = openLoaded(hostOrigin() + "/netpage.html");
    ASSERT_TRUE(opener);
    runScript(opener->GetQtPage(), "window.open('/page.html', 'popup', 'width=100'); 0");
    ASSERT_TRUE(waitUntil([&] { return handler->GetBrowserList().size() == 2; }));
    auto popup = handler->GetBrowserList().back();
    QString origin;
    EXPECT_TRUE(waitUntil([&] {
        origin = runScript(popup->GetQtPage(), "document.readyState == 'complete' && document.title == 'probe' ? location.origin : ''")
                     .toString();
        return !origin.isEmpty();
    }));
    EXPECT_EQ(origin.toStdString(), hostOrigin().toStdString());
    popup->GetHost()->CloseBrowser(true);
}

// Switched off (the setting that forces it), archive hosts are served under the archive schemes,
// and another origin still cannot read an entry.
TEST_P(ArchiveOriginTest, SwitchedOffArchiveHostsUseTheArchiveSchemes)
{
    if (GetParam().secure)
        ASSERT_TRUE(vennic::testing::g_secureHostTrusted) << "test certificate not made or not trusted";
    vennic::SetArchiveInterceptionEnabled(false);
    auto page = openLoaded(hostOrigin() + "/page.html");
    auto reader = openLoaded(origin(vennic::testing::kOtherHost) + "/reader.html");
    vennic::SetArchiveInterceptionEnabled(true);
    ASSERT_TRUE(page);
    ASSERT_TRUE(reader);
    EXPECT_EQ(runScript(page->GetQtPage(), "document.title").toString().toStdString(), "probe");
    const QString scheme = GetParam().secure ? "hvzips" : "hvzip";
    EXPECT_EQ(runScript(page->GetQtPage(), "location.origin").toString().toStdString(),
              QStringLiteral("%1://%2:%3").arg(scheme, GetParam().host).arg(server()->port()).toStdString());
    EXPECT_EQ(foreignRead(reader, hostOrigin() + "/entry.js"), "refused");
}

// The home archive is replaced while the client runs: an open page gets the new archive's
// entries at once, what the new archive lacks goes to the network, and once the relay follows
// the new archive only its paths pause.
TEST_P(ArchiveOriginTest, ReplacedArchiveIsServedAtOnce)
{
    if (GetParam().secure)
        ASSERT_TRUE(vennic::testing::g_secureHostTrusted) << "test certificate not made or not trusted";
    auto page = openLoaded(hostOrigin() + "/page.html");
    ASSERT_TRUE(page);
    ArchiveInterception *relay = relayOf(page);
    ASSERT_TRUE(relay);
    const QString archive = dir->filePath(QString::fromLatin1(GetParam().host) + ".zip");
    const QString saved = archive + ".saved";
    const QString fresh = archive + ".fresh.zip";
    ASSERT_TRUE(QFile::copy(archive, saved));
    ASSERT_TRUE(vennic::testing::MakeZip(dir->path(), fresh, "pw", {{"page.html", kPageHtml}, {"fresh.js", "fresh"}}));
    ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(archive).constData()), 0);

    EXPECT_EQ(get(page, "/fresh.js"), "200 fresh");
    EXPECT_EQ(get(page, "/entry.js"), "404 not found");
    EXPECT_TRUE(lastRequest("/entry.js"));
    EXPECT_FALSE(lastRequest("/fresh.js"));

    const QUrl freshUrl(hostOrigin() + "/fresh.js"), removedUrl(hostOrigin() + "/entry.js");
    ASSERT_TRUE(waitUntil([&] { return relay->covers(freshUrl) && !relay->covers(removedUrl); }));
    const int before = relay->pausedRequests();
    EXPECT_EQ(get(page, "/entry.js?again"), "404 not found");
    EXPECT_EQ(relay->pausedRequests(), before);
    EXPECT_EQ(get(page, "/fresh.js?again"), "200 fresh");
    EXPECT_EQ(relay->pausedRequests(), before + 1);
    EXPECT_FALSE(lastRequest("/fresh.js?again"));

    ASSERT_EQ(::rename(QFile::encodeName(saved).constData(), QFile::encodeName(archive).constData()), 0);
    // The next test starts from the first archive's patterns.
    ASSERT_TRUE(waitUntil([&] { return relay->covers(removedUrl) && !relay->covers(freshUrl); }));
}

INSTANTIATE_TEST_SUITE_P(Hosts, ArchiveOriginTest, vennic::testing::BothHostCases(), vennic::testing::HostCaseName);

}  // namespace
