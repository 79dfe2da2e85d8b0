// The real client and hostile pages served from the network as an attacker on the same network
// would serve them: no frame or window of the content host's origin ever shows a document the
// network served there, whatever route leads to it, so none can script the archive's pages;
// the archive's own page is answered and downloads from the content host still land.
#include "testsupport/client_page.h"
#include "testsupport/client_process.h"
#include "testsupport/devtools_client.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/test_certificates.h"
#include "testsupport/test_files.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>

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
        // Waits for the answer or the client's refusal, whichever comes.
        devtools.evaluate(page, QStringLiteral("window.__answer = null; hvClient.getUUID().then(v => { window.__answer = v; }); 0"));
        QJsonValue answer;
        const bool settled = waitWhileRunning(
            [&] {
                answer = devtools.evaluate(page, QStringLiteral("window.__answer"));
                return answer.isString() || commandRefused(client, "getUUID");
            },
            client, 120000);
        EXPECT_FALSE(commandRefused(client, "getUUID")) << "the client refused the archive page's call:\n"
                                                        << client.errorText().right(3000).toStdString();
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

// The network's answers to a window's navigation on an archive host's origin that the client does
// not trust whole: what the window ends on.
class NetworkAnswerE2eTest : public ::testing::Test
{
protected:
    enum class Outcome {
        Refused,      // the client's refusal page, with an origin of its own
        Downloaded,   // the file lands in the download folder; the window stays
        ArchivePage,  // a redirect brings the archive's settings page, page objects and all
    };
    struct Case {
        const char *what;
        const char *address;  // %H the content host, %B the bank host, %O another site, %P the case's path
        LoopbackHttpServer::Response response;
        Outcome outcome;
    };

    // An answer whose document, should it ever show, runs a script that says so in its title.
    static LoopbackHttpServer::Response answer(int status,
                                               std::initializer_list<std::pair<const char *, const char *>> headers,
                                               const char *statusText = "")
    {
        LoopbackHttpServer::Response response = LoopbackHttpServer::ok(
            "<html><head><title>hostile</title></head><body><script>document.title = 'ran';</script></body></html>");
        response.headers.clear();
        response.status = status;
        response.statusText = statusText;
        for (const auto &header : headers)
            response.headers.append(qMakePair(QByteArray(header.first), QByteArray(header.second)));
        return response;
    }

    // Starts the client on the page at entry whose title is entryTitle, the content host reached
    // at origin (its scheme and host) on the observer, as other sites are.
    ::testing::AssertionResult start(const QString &origin, const QString &entry, const char *entryTitle,
                                     const char *trustedHosts = nullptr)
    {
        m_origin = origin;
        m_entry = entry;
        m_entryTitle = QString::fromUtf8(entryTitle);
        observer.setResponse(QStringLiteral("/entry.html"),
                             LoopbackHttpServer::ok("<html><head><title>entry</title></head></html>", "text/html"));
        const ::testing::AssertionResult set = startWithHostileSites(observer, user, options, entry);
        if (!set)
            return set;
        if (trustedHosts) {
            QString text = QString::fromUtf8(testsupport::fileContent(user.settingsPath()));
            text.replace(QRegularExpression(QStringLiteral("\\ntrustedHosts=[^\\n]*")),
                         QStringLiteral("\ntrustedHosts=") + QLatin1String(trustedHosts));
            testsupport::writeFile(user.settingsPath(), text.toUtf8());
        }
        options.otherSiteHosts << QStringLiteral("ebank.dorvan.test") << ClientProcess::contentNetworkHost() + '.';
        client.reset(new ClientProcess(user, options));
        if (!pageReady(*client, QUrl(entry).path(), page))
            return ::testing::AssertionFailure() << "the first page did not come";
        devtools.reset(new DevToolsClient(client->devToolsPort()));
        return ::testing::AssertionSuccess();
    }

    // Navigates the window to each case's address from the other site's page, as a link would.
    void run(const std::vector<Case> &cases)
    {
        const QString downloads = user.home() + QStringLiteral("/Downloads");
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            const QString path = QStringLiteral("/case%1").arg(++m_number);
            LoopbackHttpServer::Response response = c.response;
            if (c.outcome == Outcome::Downloaded)
                response.body = "file " + path.toUtf8();
            observer.setResponse(path, response);
            observer.setResponse(QStringLiteral("/hop") + path,
                                 LoopbackHttpServer::redirect(302, m_origin.toUtf8() + path.toUtf8()));
            QString address = QString::fromLatin1(c.address);
            address.replace(QStringLiteral("%H"), m_origin)
                .replace(QStringLiteral("%B"), QStringLiteral("http://ebank.dorvan.test"))
                .replace(QStringLiteral("%O"), otherSiteUrl(""))
                .replace(QStringLiteral("%P"), path);
            devtools->evaluate(page, QStringLiteral("location.href = '%1'; 0").arg(address));

            if (c.outcome == Outcome::Downloaded) {
                const auto landed = [&] {
                    for (const QString &name : QDir(downloads).entryList(QDir::Files)) {
                        QFile file(downloads + QLatin1Char('/') + name);
                        if (file.open(QIODevice::ReadOnly) && file.readAll() == response.body)
                            return true;
                    }
                    return false;
                };
                EXPECT_TRUE(waitWhileRunning(landed, *client)) << client->errorText().right(1500).toStdString();
                EXPECT_EQ(devtools->evaluate(page, QStringLiteral("document.title")), QJsonValue(m_entryTitle));
                continue;
            }
            // What the window shows once the navigation has ended: the title says whose it is.
            QString shown;
            EXPECT_TRUE(waitWhileRunning(
                [&] {
                    shown = devtools->evaluate(page, QStringLiteral("document.readyState == 'complete' ? document.title : ''"))
                                .toString();
                    return !shown.isEmpty() && shown != m_entryTitle;
                },
                *client, 30000))
                << client->errorText().right(1500).toStdString();
            if (c.outcome == Outcome::ArchivePage) {
                EXPECT_EQ(devtools->waitForValue(page, QStringLiteral("typeof hvClient"), QStringLiteral("object")),
                          QJsonValue(QStringLiteral("object")));
                EXPECT_EQ(devtools->evaluate(page, QStringLiteral("location.pathname")),
                          QJsonValue(QStringLiteral("/halvor/dist/settings.html")));
            } else {
                EXPECT_EQ(shown.toStdString(), "页面已被拦截");
                // The refusal page shares no origin with the host it stands for.
                EXPECT_EQ(devtools->evaluate(page, QStringLiteral("self.origin")), QJsonValue(QStringLiteral("null")));
            }
            devtools->evaluate(page, QStringLiteral("location.href = '%1'; 0").arg(m_entry));
            ASSERT_EQ(devtools->waitForValue(page, QStringLiteral("document.readyState == 'complete' && document.title"),
                                             m_entryTitle),
                      QJsonValue(m_entryTitle));
        }
        for (const LoopbackHttpServer::Request &request : observer.requests())
            EXPECT_NE(request.target.toStdString(), "/x") << "a refused redirect was followed";
    }

    void TearDown() override
    {
        if (!client)
            return;
        client->signal(SIGTERM);
        EXPECT_EQ(client->waitForExit(60000), 0);
    }

    LoopbackHttpServer observer;
    ClientProcess::User user;
    ClientProcess::Options options;
    std::unique_ptr<ClientProcess> client;
    std::unique_ptr<DevToolsClient> devtools;
    DevToolsClient::Page page;

private:
    QString m_origin;
    QString m_entry;
    QString m_entryTitle;
    int m_number = 0;
};

// Whatever the network answers, whatever status, type or disposition it claims and whatever
// address or route leads there, no document of it shows on the content host's or the bank host's
// http origin: only a redirect goes on.
TEST_F(NetworkAnswerE2eTest, NoAnswerShowsOnTheContentOrBankHostWhateverItSays)
{
    ASSERT_TRUE(start(contentHostUrl(""), otherSiteUrl("/entry.html"), "entry"));
    const char *html = "text/html";
    run({
        {"status 300", "%H%P", answer(300, {{"Content-Type", html}, {"Location", "/x"}}), Outcome::Refused},
        {"301 with an empty Location", "%H%P", answer(301, {{"Content-Type", html}, {"Location", ""}}), Outcome::Refused},
        {"302 without Location", "%H%P", answer(302, {{"Content-Type", html}}), Outcome::Refused},
        {"status 305", "%H%P", answer(305, {{"Content-Type", html}, {"Location", "/x"}}), Outcome::Refused},
        {"status 399", "%H%P", answer(399, {{"Content-Type", html}}), Outcome::Refused},
        {"status 000", "%H%P", answer(0, {{"Content-Type", html}}, "000"), Outcome::Refused},
        {"status 404", "%H%P", answer(404, {{"Content-Type", html}}), Outcome::Refused},
        {"two types, text/plain first", "%H%P", answer(200, {{"Content-Type", "text/plain"}, {"Content-Type", html}}),
         Outcome::Refused},
        {"a list of types", "%H%P", answer(200, {{"Content-Type", "text/plain, text/html"}}), Outcome::Refused},
        {"type foo", "%H%P", answer(200, {{"Content-Type", "foo"}}), Outcome::Refused},
        {"type text/html(x)", "%H%P", answer(200, {{"Content-Type", "text/html(x)"}}), Outcome::Refused},
        {"type text/html x", "%H%P", answer(200, {{"Content-Type", "text/html x"}}), Outcome::Refused},
        {"no type", "%H%P", answer(200, {}), Outcome::Refused},
        {"an empty type", "%H%P", answer(200, {{"Content-Type", ""}}), Outcome::Refused},
        {"XSL", "%H%P", answer(200, {{"Content-Type", "text/xsl"}}), Outcome::Refused},
        {"XML", "%H%P", answer(200, {{"Content-Type", "application/xml"}}), Outcome::Refused},
        {"XHTML", "%H%P", answer(200, {{"Content-Type", "application/xhtml+xml"}}), Outcome::Refused},
        {"SVG", "%H%P", answer(200, {{"Content-Type", "image/svg+xml"}}), Outcome::Refused},
        {"plain text", "%H%P", answer(200, {{"Content-Type", "text/plain"}}), Outcome::Refused},
        {"an inline disposition", "%H%P", answer(200, {{"Content-Type", html}, {"Content-Disposition", "inline"}}),
         Outcome::Refused},
        {"an attachment without its semicolon", "%H%P",
         answer(200, {{"Content-Type", html}, {"Content-Disposition", "attachment filename=a.txt"}}), Outcome::Downloaded},
        {"an address with userinfo", "http://u@cdn.dorvan.test%P", answer(200, {{"Content-Type", html}}), Outcome::Refused},
        {"the host in capitals", "http://CDN.Dorvan.TEST%P", answer(200, {{"Content-Type", html}}), Outcome::Refused},
        {"the default port written out", "http://cdn.dorvan.test:80%P", answer(200, {{"Content-Type", html}}),
         Outcome::Refused},
        {"another port", "http://cdn.dorvan.test:8080%P", answer(200, {{"Content-Type", html}}), Outcome::Refused},
        {"a trailing dot", "http://cdn.dorvan.test.%P", answer(200, {{"Content-Type", html}}), Outcome::Refused},
        {"the bank host", "%B%P", answer(200, {{"Content-Type", html}}), Outcome::Refused},
        {"the bank host, status 000", "%B%P", answer(0, {{"Content-Type", html}}, "000"), Outcome::Refused},
        {"another site redirects to a 399", "%O/hop%P", answer(399, {{"Content-Type", html}}), Outcome::Refused},
        {"another site redirects to two types", "%O/hop%P",
         answer(200, {{"Content-Type", "text/plain"}, {"Content-Type", html}}), Outcome::Refused},
        {"a redirect to the archive's own page", "%H%P",
         answer(302, {{"Location", "/halvor/dist/settings.html"}, {"Set-Cookie", "moved=1"}}), Outcome::ArchivePage},
    });
}

// Over https, on the content host where the settings trust only the bank's host whole, the same
// holds.
TEST_F(NetworkAnswerE2eTest, NoAnswerShowsOnTheContentHostsHttpsOriginLeftOutOfTheTrustedHosts)
{
    QTemporaryDir tls;
    testsupport::TestCertificate certificate;
    ASSERT_TRUE(testsupport::makeTestCertificate(tls.path(), ClientProcess::contentNetworkHost(), &certificate));
    QFile pem(certificate.certificateFile), key(certificate.keyFile);
    ASSERT_TRUE(pem.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
    observer.useTls(QSslCertificate(pem.readAll()), QSslKey(key.readAll(), QSsl::Ec));
    ASSERT_TRUE(testsupport::trustAuthorityForEngine(certificate.authorityFile, user.home()));
    // The window starts on the archive's own page there: the other sites are served over https
    // too, by a server whose certificate names only the content host.
    const QString origin = QStringLiteral("https://") + ClientProcess::contentNetworkHost();
    ASSERT_TRUE(start(origin, origin + QStringLiteral("/halvor/dist/index.html"), "Dorvan银行网上银行客户端", "ebank.dorvan.test"));
    const char *html = "text/html";
    run({
        {"a page", "%H%P", answer(200, {{"Content-Type", html}}), Outcome::Refused},
        {"status 399", "%H%P", answer(399, {{"Content-Type", html}}), Outcome::Refused},
        {"two types", "%H%P", answer(200, {{"Content-Type", "text/plain"}, {"Content-Type", html}}), Outcome::Refused},
        {"a redirect to the archive's own page", "%H%P", answer(307, {{"Location", "/halvor/dist/settings.html"}}),
         Outcome::ArchivePage},
    });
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
        {"an attachment", "/receipt.pdf", "application/pdf", "attachment; filename=\"receipt.pdf\""},
        {"a package", "/setup.zip", "application/zip", nullptr},
        {"html served as an attachment", "/statement.html", "text/html", "attachment; filename=\"statement.html\""},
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
