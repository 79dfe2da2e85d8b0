// The real client and hostile pages served from the network as an attacker on the same network
// would serve them: no frame or window of the content host's origin ever shows a document the
// network served there, whatever route leads to it, so none can script the archive's pages;
// the archive's own page is answered and downloads from the content host still land.
#include "testsupport/client_page.h"
#include "testsupport/client_process.h"
#include "testsupport/devtools_client.h"
#include "testsupport/loopback_http_server.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>

using testsupport::ClientProcess;
using testsupport::DevToolsClient;
using testsupport::LoopbackHttpServer;
using testsupport::waitForClientPage;
using testsupport::waitWhileRunning;

namespace {

const char kOtherSite[] = "evil.test";
const char kThirdSite[] = "other.test";
// What the client logs for each document of the content host's origin it refuses.
const char kRefusedLine[] = "A document the network served on an archive host's origin was refused";

QString contentHostUrl(const char *path)
{
    return QStringLiteral("http://") + ClientProcess::contentNetworkHost() + QLatin1String(path);
}

QString otherSiteUrl(const char *path)
{
    return QStringLiteral("http://") + QLatin1String(kOtherSite) + QLatin1String(path);
}

// The attacker's page on the content host. It tells the window it sits in that it runs, then
// takes a handle on an archive page as its fragment says and calls a command through it,
// telling the answer.
QByteArray attackPage()
{
    return R"(<html><head><title>hostile</title></head><body><script>
function report(m) {
  for (const w of [top, top.opener]) { try { if (w) w.postMessage(m, '*'); } catch (e) {} }
}
report('loaded');
const archivePage = ')" + contentHostUrl("/halvor/dist/settings.html").toUtf8() + R"(';
const route = location.hash.slice(1);
const w = route === 'name' ? window.open('', 'bank') : route === 'opener' ? top.opener : window.open(archivePage);
const poll = setInterval(() => {
  try {
    if (w.document.readyState === 'complete' && typeof w.hvClient === 'object') {
      clearInterval(poll);
      w.hvClient.getUUID().then(v => report('answer:' + v));
      report('called');
    }
  } catch (e) { report('error:' + e); clearInterval(poll); }
}, 50);
</script></body></html>)";
}

// A page of the other site: collects the messages its frames and windows send it.
const QByteArray kOtherSitePage = "<html><head><title>entry</title></head><body><script>window.__messages = [];"
                                  " addEventListener('message', e => __messages.push(String(e.data)));</script>"
                                  "</body></html>";

QByteArray framing(const QString &src)
{
    return "<html><body><iframe src=\"" + src.toUtf8() + "\"></iframe></body></html>";
}

// Serves the attacker's pages on the content host and the other site, and sets up a user whose
// client opens firstAddress, with the engine's debugging port for the test.
::testing::AssertionResult startWithHostileSites(LoopbackHttpServer &observer, ClientProcess::User &user,
                                                 ClientProcess::Options &options, const QString &firstAddress)
{
    observer.setResponse(QStringLiteral("/hostile.html"), LoopbackHttpServer::ok(attackPage(), "text/html"));
    // What the network would answer for an archive page, should anyone ask it.
    observer.setResponse(QStringLiteral("/halvor/dist/errorPage.html"), LoopbackHttpServer::ok(attackPage(), "text/html"));
    observer.setResponse(QStringLiteral("/deep.html"),
                         LoopbackHttpServer::ok(framing(contentHostUrl("/halvor/dist/errorPage.html#handle")), "text/html"));
    observer.setResponse(QStringLiteral("/entry.html"), LoopbackHttpServer::ok(kOtherSitePage, "text/html"));
    observer.setResponse(QStringLiteral("/step.html"), LoopbackHttpServer::ok("<html>step</html>", "text/html"));
    observer.setResponse(QStringLiteral("/nest.html"),
                         LoopbackHttpServer::ok(framing(contentHostUrl("/hostile.html#handle")), "text/html"));
    LoopbackHttpServer::Response redirect = LoopbackHttpServer::status(302);
    redirect.headers.append(qMakePair(QByteArray("Location"), contentHostUrl("/hostile.html#handle").toUtf8()));
    observer.setResponse(QStringLiteral("/redirect"), redirect);
    if (!user.writeSettings(observer.port())
        || !user.writeDocumentsConfig(QJsonDocument(QJsonObject{{QStringLiteral("address"), firstAddress}}).toJson()))
        return ::testing::AssertionFailure() << "the user's settings could not be written";
    options.contentHostPort = observer.port();
    options.otherSiteHosts = QStringList{QLatin1String(kOtherSite), QLatin1String(kThirdSite)};
    options.remoteDebugging = true;
    return ::testing::AssertionSuccess();
}

bool loggedRefusal(ClientProcess &client, const QString &what)
{
    return client.errorText().contains(what);
}

bool commandRefused(ClientProcess &client, const char *command)
{
    for (const QString &line : client.errorText().split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("Page command refused")) && line.contains(QLatin1String(command)))
            return true;
    }
    return false;
}

bool requestedFromNetwork(const LoopbackHttpServer &observer, const char *path)
{
    for (const LoopbackHttpServer::Request &request : observer.requests()) {
        if (request.target.startsWith(path))
            return true;
    }
    return false;
}

// Waits until the page the client shows at path is scripted and has the page objects.
::testing::AssertionResult pageReady(ClientProcess &client, const QString &path, DevToolsClient::Page &page)
{
    const ::testing::AssertionResult found = waitForClientPage(client, path, page);
    if (!found)
        return found;
    const QJsonValue ready = DevToolsClient(client.devToolsPort())
                                 .waitForValue(page, QStringLiteral("document.readyState == 'complete' && typeof hvClient"),
                                               QStringLiteral("object"), 90000);
    if (ready != QJsonValue(QStringLiteral("object")))
        return ::testing::AssertionFailure() << "the page at " << path.toStdString() << " never got ready";
    return ::testing::AssertionSuccess();
}

// The archive's own page calls getUUID and hears back; a network document of the content host's
// origin never shows, whatever address it would give itself (pushState, replaceState).
TEST(ClientTrustE2eTest, APageTheNetworkServedStaysRefusedWhateverAddressItGivesItself)
{
    const struct {
        const char *what;
        const char *firstPath;
        const char *move;  // what the page does before it calls, should it ever show
        bool answered;
    } cases[] = {
        {"the archive's own page", "/halvor/dist/index.html", "0", true},
        {"pushState to a built-in page", "/hostile.html#none",
         "history.pushState(null, '', '/halvor/dist/settings.html')", false},
        {"replaceState to the archive's index", "/hostile.html#none",
         "history.replaceState(null, '', '/halvor/dist/index.html#/home')", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer observer;
        ClientProcess::User user;
        ClientProcess::Options options;
        ASSERT_TRUE(startWithHostileSites(observer, user, options, contentHostUrl(c.firstPath)));
        ClientProcess client(user, options);
        if (!c.answered) {
            // Either the client refuses the document, or it shows it and the test goes on to
            // make the page's move and call.
            DevToolsClient::Page page;
            ASSERT_TRUE(testsupport::clientIsUp(client));
            const bool refused = waitWhileRunning([&] { return loggedRefusal(client, kRefusedLine); }, client);
            EXPECT_TRUE(refused) << client.errorText().right(2000).toStdString();
            if (!refused && pageReady(client, QStringLiteral("/hostile.html"), page)) {
                DevToolsClient devtools(client.devToolsPort());
                devtools.evaluate(page, QString::fromLatin1(c.move) + QStringLiteral("; hvClient.getUUID(); 0"));
                EXPECT_TRUE(waitWhileRunning([&] { return commandRefused(client, "getUUID"); }, client));
            }
            client.signal(SIGTERM);
            EXPECT_EQ(client.waitForExit(60000), 0);
            continue;
        }
        DevToolsClient::Page page;
        ASSERT_TRUE(pageReady(client, QString::fromLatin1(c.firstPath), page));
        DevToolsClient devtools(client.devToolsPort());
        // Waits for the answer or the client's refusal, whichever comes; a call made in a
        // document the client then replaced is made again in the new one.
        const QString call = QStringLiteral("window.__answer = null; hvClient.getUUID().then(v => { window.__answer = v; }); 0");
        devtools.evaluate(page, call);
        QJsonValue answer;
        const bool settled = waitWhileRunning(
            [&] {
                answer = devtools.evaluate(page, QStringLiteral("window.__answer"));
                if (answer.isUndefined() && devtools.evaluate(page, QStringLiteral("typeof hvClient")) == QJsonValue(QStringLiteral("object")))
                    devtools.evaluate(page, call);
                return answer.isString() || commandRefused(client, "getUUID");
            },
            client, 120000);
        EXPECT_FALSE(commandRefused(client, "getUUID")) << "the client refused the archive page's call";
        EXPECT_TRUE(settled) << "no answer and no refusal within two minutes";
        EXPECT_EQ(answer.toString().size(), 32) << answer.toString().toStdString();
        client.signal(SIGTERM);
        EXPECT_EQ(client.waitForExit(60000), 0);
    }
}

// Routes by which a network document of the content host's origin could reach an archive page
// in another window: each ends with the document refused before any of its script runs.
TEST(ClientTrustE2eTest, NoFrameOrWindowOfTheContentHostShowsANetworkDocument)
{
    const struct {
        const char *what;
        bool startsOnArchivePage;  // the client's first page is the archive's index instead of the other site
        const char *route;         // run in the other site's page (or, started on the archive, in it)
    } cases[] = {
        {"a frame calls through the handle of the archive page it opened", false,
         "document.body.innerHTML = '<iframe src=\"%H/hostile.html#handle\"></iframe>'"},
        {"nested frames", false, "document.body.innerHTML = '<iframe src=\"%O/nest.html\"></iframe>'"},
        {"a frame opens the archive page by its window's name", false,
         "window.open('%H/halvor/dist/settings.html', 'bank');"
         " document.body.innerHTML = '<iframe src=\"%H/hostile.html#name\"></iframe>'"},
        {"a frame reaches the archive page that opened its window", true, "window.open('%O/entry.html')"},
        {"an archive page's address in a frame of a third site's frame", false,
         "document.body.innerHTML = '<iframe src=\"http://other.test/deep.html\"></iframe>';"
         " document.querySelector('iframe').onload = () => __messages.push('frame-done')"},
        {"a redirect into the content host", false,
         "document.body.innerHTML = '<iframe src=\"%O/redirect\"></iframe>'"},
        {"back and forward in a frame", false,
         "document.body.innerHTML = '<iframe src=\"%O/step.html\"></iframe>';"
         " const f = document.querySelector('iframe');"
         " f.onload = () => { f.onload = () => { f.onload = null; history.back(); f.onload = () => history.forward(); };"
         " f.contentWindow.location = '%H/hostile.html#handle'; }"},
        {"a popup before its relay is ready", false, "window.open('%H/hostile.html#handle')"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer observer;
        ClientProcess::User user;
        ClientProcess::Options options;
        ASSERT_TRUE(startWithHostileSites(observer, user, options,
                                          c.startsOnArchivePage ? contentHostUrl("/halvor/dist/index.html")
                                                                : otherSiteUrl("/entry.html")));
        ClientProcess client(user, options);
        QString route = QString::fromLatin1(c.route);
        route.replace(QStringLiteral("%H"), contentHostUrl("")).replace(QStringLiteral("%O"), otherSiteUrl(""));
        DevToolsClient devtools(client.devToolsPort());
        DevToolsClient::Page entry;
        if (c.startsOnArchivePage) {
            // The user follows a link of the built-in page to the other site, whose page frames
            // the attacker's.
            DevToolsClient::Page archive;
            ASSERT_TRUE(pageReady(client, QStringLiteral("/halvor/dist/index.html"), archive));
            devtools.evaluate(archive, route + QStringLiteral("; 0"));
            ASSERT_TRUE(pageReady(client, QStringLiteral("/entry.html"), entry));
            devtools.evaluate(entry, QStringLiteral("document.body.innerHTML = '<iframe src=\"%1/hostile.html#opener\">"
                                                    "</iframe>'; 0")
                                         .arg(contentHostUrl("")));
        } else {
            ASSERT_TRUE(pageReady(client, QStringLiteral("/entry.html"), entry));
            devtools.evaluate(entry, route + QStringLiteral("; 0"));
        }
        // The attacker's document either runs and says so, or the client refuses it.
        const auto messages = [&] {
            return devtools.evaluate(entry, QStringLiteral("__messages.join(' ')")).toString();
        };
        // An archive page's address is answered from the archive instead, once its frame is done.
        const bool archiveAddress = route.contains(QStringLiteral("frame-done"));
        ASSERT_TRUE(waitWhileRunning(
            [&] {
                const QString seen = messages();
                return loggedRefusal(client, kRefusedLine) || seen.contains(QStringLiteral("loaded"))
                       || seen.contains(QStringLiteral("frame-done"));
            },
            client))
            << "neither a refusal nor the attacker's page within the wait";
        EXPECT_FALSE(messages().contains(QStringLiteral("loaded"))) << messages().toStdString();
        if (archiveAddress)
            EXPECT_FALSE(requestedFromNetwork(observer, "/halvor/dist/errorPage.html"));
        else
            EXPECT_TRUE(loggedRefusal(client, kRefusedLine));
        EXPECT_FALSE(messages().contains(QStringLiteral("answer:"))) << messages().toStdString();
        client.signal(SIGTERM);
        EXPECT_EQ(client.waitForExit(60000), 0);
    }
}

// A file the content host's network serves to the client's window is no document: it lands in
// the download folder, marked as an attachment or of a type no page is made of.
TEST(ClientTrustE2eTest, DownloadsFromTheContentHostStillLand)
{
    const struct {
        const char *what;
        const char *path;
        const char *type;
        const char *disposition;
    } cases[] = {
        {"an attachment", "/statement.html", "text/html", "attachment; filename=\"statement.html\""},
        {"a package", "/setup.zip", "application/zip", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer observer;
        ClientProcess::User user;
        ClientProcess::Options options;
        const QByteArray body = QByteArray("downloaded ") + c.what;
        LoopbackHttpServer::Response file = LoopbackHttpServer::ok(body, c.type);
        if (c.disposition)
            file.headers.append(qMakePair(QByteArray("Content-Disposition"), QByteArray(c.disposition)));
        observer.setResponse(QString::fromLatin1(c.path), file);
        ASSERT_TRUE(startWithHostileSites(observer, user, options, contentHostUrl(c.path)));
        ClientProcess client(user, options);
        const QString saved = user.home() + QStringLiteral("/Downloads") + QLatin1String(c.path);
        const auto content = [&] {
            QFile f(saved);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        EXPECT_TRUE(waitWhileRunning([&] { return content() == body; }, client))
            << QDir(user.home() + QStringLiteral("/Downloads")).entryList(QDir::Files).join(' ').toStdString()
            << client.errorText().right(1500).toStdString();
        EXPECT_FALSE(loggedRefusal(client, kRefusedLine));
        client.signal(SIGTERM);
        EXPECT_EQ(client.waitForExit(60000), 0);
    }
}

}  // namespace
