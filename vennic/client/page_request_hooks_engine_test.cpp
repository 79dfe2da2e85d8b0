// The request-header hook and the body filter, fed by the pages' own XMLHttpRequests and
// fetches: real pages on a loopback server, a recording delegate. Where a page must see what
// it would see without the wrapper, the same script runs in a page made with the crypto switch
// off (nothing wrapped) and the two outcomes are compared whole.
#include "vennic/app/kov_util.h"
#include "vennic/client/browser_host.h"
#include "vennic/client/client_handler.h"
#include "vennic/client/client_handler_test_pages.h"
#include "vennic/client/recording_delegate.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/wait_until.h"
#include "testsupport/web_page.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEnginePage>
#include <gtest/gtest.h>

using namespace vennic;
using vennic::testing::RecordingDelegate;
using testsupport::LoopbackHttpServer;
using testsupport::runScript;
using testsupport::waitUntil;

namespace {

// The page's test helpers: xhrCase and fetchCase run one request and resolve with what the
// page saw of it, as JSON text.
const char kHelperPage[] = R"HTML(<html><head><title>hooks</title><script>
function bodyOf(x) {
  switch (x.responseType) {
  case '': case 'text': return x.responseText;
  case 'json': return JSON.stringify(x.response);
  case 'arraybuffer': return x.response ? new TextDecoder().decode(x.response) : null;
  case 'blob': return x.response ? x.response.text().then(function (t) { return x.response.type + '|' + t; }) : null;
  }
}
function xhrCase(o) {
  return new Promise(function (resolve) {
    var log = [], x = new XMLHttpRequest();
    x.onreadystatechange = function () { log.push('rs' + x.readyState); };
    ['loadstart', 'progress', 'load', 'error', 'abort', 'timeout', 'loadend'].forEach(function (t) {
      x.addEventListener(t, function () { log.push(t); });
    });
    x.open(o.method, o.url);
    (o.headers || []).forEach(function (h) { x.setRequestHeader(h[0], h[1]); });
    if (o.type) x.responseType = o.type;
    x.addEventListener('loadend', function () {
      var seen = { log: log, status: x.status, statusText: x.statusText, url: x.responseURL,
                   type: x.getResponseHeader('content-type') };
      Promise.resolve(bodyOf(x)).then(function (body) {
        seen.body = body;
        seen.after = x.readyState;
        resolve(JSON.stringify(seen));
      });
    });
    x.send(o.body === undefined ? null : o.body);
    if (o.abort) x.abort();
  });
}
function fetchCase(o) {
  var controller = new AbortController();
  var sent = fetch(o.url, { method: o.method, headers: o.headers || [], body: o.body, signal: controller.signal });
  if (o.abort) controller.abort();
  return sent.then(function (r) {
    return r[o.read || 'text']().then(function (v) {
      if (o.read === 'arrayBuffer') v = new TextDecoder().decode(v);
      if (o.read === 'json') v = JSON.stringify(v);
      return JSON.stringify({ status: r.status, url: r.url, type: r.type, redirected: r.redirected,
                              ctype: r.headers.get('content-type'), body: v });
    });
  }, function (e) { return JSON.stringify({ error: e.name }); });
}
</script></head><body>hooks</body></html>)HTML";

const QByteArray kCipher = R"({"v":"cipher"})";
const QByteArray kPlain = R"({"v":"plain","long":"body"})";

class PageRequestHooksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new LoopbackHttpServer;
        ASSERT_TRUE(server->isListening());
        server->setResponse("/page.html", LoopbackHttpServer::ok(kHelperPage, "text/html"));
        server->setDefaultResponse(LoopbackHttpServer::ok(kCipher, "application/json"));
        LoopbackHttpServer::Response reset;
        reset.delivery = LoopbackHttpServer::Delivery::ResetBeforeHeaders;
        server->setResponse("/reset", reset);
        // The helper page where the engine refuses every request the page's script makes.
        LoopbackHttpServer::Response refusing = LoopbackHttpServer::ok(kHelperPage, "text/html");
        refusing.headers.append(qMakePair(QByteArray("Content-Security-Policy"), QByteArray("connect-src 'none'")));
        server->setResponse("/refusing.html", refusing);
    }
    static void TearDownTestSuite() { delete server; }

    void SetUp() override { handler = std::make_shared<ClientHandler>(&delegate); }

    void TearDown() override
    {
        vennic::testing::closeAllPages(handler);
        KovUtil::SetEnableCrypto(true);
    }

    // The helper page, in a page made with the crypto switch as given (the switch stays so).
    QWebEnginePage *openPage(bool crypto)
    {
        KovUtil::SetEnableCrypto(crypto);
        const int before = delegate.loadEnds;
        auto browser = vennic::testing::openPage(handler, server->url("/page.html").toString());
        EXPECT_TRUE(waitUntil([&] { return delegate.loadEnds > before; }));
        return browser ? browser->GetQtPage() : nullptr;
    }

    // What the page saw of one helper case (call: "xhrCase({...})" or "fetchCase({...})").
    static QString run(QWebEnginePage *page, const QString &call)
    {
        runScript(page, "window.caseResult = null; " + call + ".then(function (r) { window.caseResult = r; }); 0");
        QString result;
        EXPECT_TRUE(waitUntil([&] {
            result = runScript(page, "window.caseResult").toString();
            return !result.isEmpty();
        })) << call.toStdString();
        return result;
    }

    // The page with the crypto switch on, its delegate turning every filtered body into kPlain.
    QWebEnginePage *openFilteringPage()
    {
        delegate.onBody = [](std::vector<uint8_t> &body) {
            body.assign(kPlain.begin(), kPlain.end());
            return true;
        };
        return openPage(true);
    }

    // A promise for run() whose script calls the page's hooks object itself as hooks and
    // settles through resolve.
    static QString withHooks(const QString &script)
    {
        return QStringLiteral("new Promise(function (resolve) {"
                              " window[Symbol.for('vennic.pageTransport')].object('vennicRequestHooks',"
                              " function (hooks) {")
               + script + QStringLiteral("}); })");
    }

    static const LoopbackHttpServer::Request *lastRequestTo(const QByteArray &target)
    {
        static LoopbackHttpServer::Request found;
        const auto requests = server->requests();
        for (int i = requests.size() - 1; i >= 0; --i) {
            if (requests.at(i).target == target) {
                found = requests.at(i);
                return &found;
            }
        }
        return nullptr;
    }

    int count(const char *event) const { return delegate.events.count(QLatin1String(event)); }

    static LoopbackHttpServer *server;
    RecordingDelegate delegate;
    RefPtr<ClientHandler> handler;
};

LoopbackHttpServer *PageRequestHooksTest::server = nullptr;

bool holds(const HeaderMap &headers, const QString &name, const QString &value)
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0 && header.second == value)
            return true;
    }
    return false;
}

TEST_F(PageRequestHooksTest, HeaderHookSeesThePageRequestAndDecidesItsHeaders)
{
    QWebEnginePage *page = openPage(true);
    ASSERT_TRUE(page);
    delegate.editHeaders = [](HeaderMap &headers) { headers.emplace(QStringLiteral("X-Signed"), QStringLiteral("sig")); };
    struct Case {
        const char *call;
        QByteArray target, method, body;
        bool answer;
    };
    const Case cases[] = {
        {"xhrCase({method: 'post', url: '/h1', headers: [['X-Page', '1']], body: 'a=1&b=2'})", "/h1", "POST", "a=1&b=2",
         true},
        {"fetchCase({method: 'PUT', url: '/h2', headers: [['X-Page', '1']], body: 'a=1&b=2'})", "/h2", "PUT", "a=1&b=2",
         true},
        {"xhrCase({method: 'DELETE', url: '/h3', headers: [['X-Page', '1']], body: new Blob(['a=1&b=2'])})", "/h3",
         "DELETE", "a=1&b=2", true},
        {"fetchCase({method: 'POST', url: '/h4', headers: [['X-Page', '1']], body: new URLSearchParams('a=1&b=2')})",
         "/h4", "POST", "a=1&b=2", false},
        {"xhrCase({method: 'POST', url: '/h5', headers: [['X-Page', '1']], body: 'a=1&b=2'})", "/h5", "POST", "a=1&b=2",
         false},
        {"xhrCase({method: 'PUT', url: '/h6', headers: [['X-Page', '1']], body: new Uint8Array([97,61,49,38,98,61,50])})",
         "/h6", "PUT", "a=1&b=2", true},
        // A sub-frame of the page's origin asks through its page's channel.
        {"frames[0].xhrCase({method: 'POST', url: '/h7', headers: [['X-Page', '1']], body: 'a=1&b=2'})", "/h7", "POST",
         "a=1&b=2", true},
    };
    runScript(page, "var frame = document.createElement('iframe'); frame.src = '/page.html';"
                    " document.body.appendChild(frame); 0");
    ASSERT_TRUE(waitUntil([&] { return runScript(page, "!!(frames[0] && frames[0].xhrCase)").toBool(); }));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        delegate.beforeResourceLoadAnswer = c.answer;
        const int asked = count("beforeResourceLoad");
        run(page, QString::fromLatin1(c.call));
        // Asked once, by the page's script, with what the page set and sends.
        ASSERT_EQ(count("beforeResourceLoad"), asked + 1);
        EXPECT_TRUE(holds(delegate.headerMaps.back(), "X-Page", "1"));
        EXPECT_FALSE(holds(delegate.headerMaps.back(), "X-Signed", "sig"));
        EXPECT_EQ(delegate.postBodies.back(), c.body);
        const auto *sent = lastRequestTo(c.target);
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->method, c.method);
        EXPECT_EQ(sent->body, c.body);
        EXPECT_EQ(sent->header("X-Page"), QByteArray("1"));
        EXPECT_EQ(sent->header("X-Signed"), c.answer ? QByteArray("sig") : QByteArray());
    }
    // The body's implied type is part of the map the delegate sees, and stays with the request.
    EXPECT_TRUE(holds(delegate.headerMaps.back(), "Content-Type", "text/plain;charset=UTF-8"));
    EXPECT_EQ(lastRequestTo("/h1")->header("Content-Type"), QByteArray("text/plain;charset=UTF-8"));
    EXPECT_EQ(count("resourceResponse"), 0);

    // A form post navigation: the hook gets the posted fields (a submit button's included) and
    // no page-set headers; the headers it adds go with the navigation.
    delegate.beforeResourceLoadAnswer = true;
    const int asked = count("beforeResourceLoad");
    runScript(page, "document.body.innerHTML = '<form method=post action=/form?x=1>"
                    "<input name=a value=\"1 2\"><input name=action value=b><button name=go value=yes>go</button></form>';"
                    "document.querySelector('button').click(); 0");
    ASSERT_TRUE(waitUntil([&] { return lastRequestTo("/form?x=1") != nullptr; }));
    ASSERT_EQ(count("beforeResourceLoad"), asked + 1);
    EXPECT_EQ(delegate.postBodies.back(), QByteArray("a=1+2&action=b&go=yes"));
    EXPECT_TRUE(holds(delegate.headerMaps.back(), "Content-Type", "application/x-www-form-urlencoded"));
    EXPECT_EQ(lastRequestTo("/form?x=1")->body, QByteArray("a=1+2&action=b&go=yes"));
    EXPECT_EQ(lastRequestTo("/form?x=1")->header("X-Signed"), QByteArray("sig"));
}

TEST_F(PageRequestHooksTest, FilteredBodyReachesThePageInEveryForm)
{
    QWebEnginePage *page = openPage(true);
    ASSERT_TRUE(page);
    delegate.onBody = [](std::vector<uint8_t> &body) {
        if (QByteArray(reinterpret_cast<const char *>(body.data()), int(body.size())) == kCipher)
            body.assign(kPlain.begin(), kPlain.end());
        return true;
    };
    const QString plain = QString::fromLatin1(kPlain);
    struct Case {
        QString call;
        QString body;
    };
    const QString xhr = QStringLiteral("xhrCase({method: 'POST', url: '/secure', headers: [['usesecbody', '1']], "
                                       "body: 'q', type: '%1'})");
    const QString fetch = QStringLiteral("fetchCase({method: 'POST', url: '/secure', headers: [['usesecbody', '1']], "
                                         "body: 'q', read: '%1'})");
    const Case cases[] = {
        {xhr.arg(""), plain},
        {xhr.arg("text"), plain},
        {xhr.arg("json"), plain},
        {xhr.arg("arraybuffer"), plain},
        {xhr.arg("blob"), "application/json|" + plain},
        {fetch.arg("text"), plain},
        {fetch.arg("json"), plain},
        {fetch.arg("arrayBuffer"), plain},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call.toStdString());
        const int filtered = count("resourceResponse");
        const QJsonObject seen = QJsonDocument::fromJson(run(page, c.call).toUtf8()).object();
        EXPECT_EQ(seen.value("body").toString().toStdString(), c.body.toStdString());
        EXPECT_EQ(seen.value("status").toInt(), 200);
        EXPECT_EQ(seen.value("url").toString(), server->url("/secure").toString());
        ASSERT_EQ(count("resourceResponse"), filtered + 1);
        // The delegate saw the request as it left and the response as it came.
        const auto &request = delegate.responses.back().first;
        const auto &response = delegate.responses.back().second;
        EXPECT_EQ(request->GetMethod(), QStringLiteral("POST"));
        EXPECT_EQ(request->GetURL(), server->url("/secure").toString());
        EXPECT_EQ(request->GetHeaderByName("usesecbody"), QStringLiteral("1"));
        EXPECT_EQ(response->GetStatus(), 200);
        EXPECT_EQ(response->GetMimeType(), QStringLiteral("application/json"));
    }
}

// GET and other methods, POSTs without the mark and everything with the crypto switch off
// never reach the hooks they are not selected for.
TEST_F(PageRequestHooksTest, OnlySelectedRequestsReachTheDelegate)
{
    delegate.onBody = [](std::vector<uint8_t> &body) {
        body.assign(kPlain.begin(), kPlain.end());
        return true;
    };
    struct Case {
        bool crypto;
        const char *call;
        int headerHooks, filters;
    };
    const Case cases[] = {
        {true, "xhrCase({method: 'GET', url: '/n1', headers: [['usesecbody', '1']]})", 0, 0},
        {true, "fetchCase({method: 'GET', url: '/n2', headers: [['usesecbody', '1']]})", 0, 0},
        {true, "xhrCase({method: 'PATCH', url: '/n3', headers: [['usesecbody', '1']], body: 'q'})", 0, 0},
        {true, "fetchCase({method: 'OPTIONS', url: '/n4', headers: [['usesecbody', '1']]})", 0, 0},
        {true, "xhrCase({method: 'POST', url: '/n5', body: 'q'})", 1, 0},
        {true, "fetchCase({method: 'PUT', url: '/n6', headers: [['usesecbodyx', '1']], body: 'q'})", 1, 0},
        {false, "xhrCase({method: 'POST', url: '/n7', headers: [['usesecbody', '1']], body: 'q'})", 0, 0},
        {false, "fetchCase({method: 'DELETE', url: '/n8', headers: [['usesecbody', '1']], body: 'q'})", 0, 0},
    };
    QWebEnginePage *pages[2] = {openPage(false), openPage(true)};
    ASSERT_TRUE(pages[0] && pages[1]);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        KovUtil::SetEnableCrypto(c.crypto);
        const int headerHooks = count("beforeResourceLoad");
        const int filters = count("resourceResponse");
        const QJsonObject seen = QJsonDocument::fromJson(run(pages[c.crypto], c.call).toUtf8()).object();
        EXPECT_EQ(count("beforeResourceLoad") - headerHooks, c.headerHooks);
        EXPECT_EQ(count("resourceResponse") - filters, c.filters);
        if (!c.filters && !QByteArray(c.call).contains("OPTIONS"))
            EXPECT_EQ(seen.value("body").toString(), QString::fromLatin1(kCipher));
    }
}

// Outcomes the page must see as it would without the wrapper: the event sequence of a request
// that succeeds, one aborted at once and one whose connection is reset, marked or not.
TEST_F(PageRequestHooksTest, RequestsEndAsTheyWouldWithoutTheWrapper)
{
    const char *const calls[] = {
        "xhrCase({method: 'POST', url: '/e1', body: 'q'})",
        "xhrCase({method: 'POST', url: '/e2', headers: [['usesecbody', '1']], body: 'q'})",
        "xhrCase({method: 'POST', url: '/e3', body: 'q', abort: true})",
        "xhrCase({method: 'POST', url: '/e4', headers: [['usesecbody', '1']], body: 'q', abort: true})",
        "xhrCase({method: 'POST', url: '/reset', body: 'q'})",
        "xhrCase({method: 'POST', url: '/reset', headers: [['usesecbody', '1']], body: 'q', type: 'json'})",
        "fetchCase({method: 'POST', url: '/e5', headers: [['usesecbody', '1']], body: 'q'})",
        "fetchCase({method: 'POST', url: '/e6', body: 'q', abort: true})",
        "fetchCase({method: 'POST', url: '/e7', headers: [['usesecbody', '1']], body: 'q', abort: true})",
        "fetchCase({method: 'POST', url: '/reset', body: 'q'})",
        "fetchCase({method: 'POST', url: '/reset', headers: [['usesecbody', '1']], body: 'q'})",
    };
    QWebEnginePage *plain = openPage(false);
    QWebEnginePage *wrapped = openPage(true);
    ASSERT_TRUE(plain && wrapped);
    for (const char *call : calls) {
        SCOPED_TRACE(call);
        KovUtil::SetEnableCrypto(false);
        const QString expected = run(plain, QString::fromLatin1(call));
        KovUtil::SetEnableCrypto(true);
        EXPECT_EQ(run(wrapped, QString::fromLatin1(call)).toStdString(), expected.toStdString());
    }
    // Marked requests that got a response went through the filter, once each.
    EXPECT_EQ(count("resourceResponse"), 2);
}

// The wrapped interfaces look to the page as the engine's own.
TEST_F(PageRequestHooksTest, WrappedInterfacesKeepTheirLook)
{
    const QString fingerprint = QStringLiteral(R"JS((function () {
  var p = XMLHttpRequest.prototype, out = [];
  function threw(f) { try { f(); return 'none'; } catch (e) { return e.name + ':' + e.message; } }
  ['open', 'send', 'abort', 'setRequestHeader', 'getResponseHeader', 'getAllResponseHeaders', 'overrideMimeType']
    .forEach(function (n) { out.push(n, String(p[n]), p[n].length, p[n].name, 'prototype' in p[n]); });
  ['readyState', 'status', 'response', 'responseText'].forEach(function (n) {
    var g = Object.getOwnPropertyDescriptor(p, n).get; out.push(String(g), g.name);
  });
  out.push(String(fetch), fetch.length, fetch.name, String(Function.prototype.toString),
           Function.prototype.toString.call(Function.prototype.toString),
           String(Object.getOwnPropertyDescriptor(Response.prototype, 'url').get));
  var x = new XMLHttpRequest();
  out.push(x instanceof XMLHttpRequest, x.readyState, threw(function () { x.send(); }));
  x.open('POST', '/x');
  out.push(threw(function () { x.setRequestHeader('bad name', '1'); }), threw(function () { x.setRequestHeader('a'); }));
  x.send('q');
  out.push(threw(function () { x.send('q'); }), threw(function () { x.setRequestHeader('a', '1'); }), x.readyState);
  x.abort();
  out.push(x.readyState, threw(function () { p.open.call({}, 'POST', '/'); }),
           threw(function () { return Object.getOwnPropertyDescriptor(p, 'readyState').get.call({}); }));
  return JSON.stringify(out);
})())JS");
    QWebEnginePage *plain = openPage(false);
    QWebEnginePage *wrapped = openPage(true);
    ASSERT_TRUE(plain && wrapped);
    const QString expected = runScript(plain, fingerprint).toString();
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(runScript(wrapped, fingerprint).toString().toStdString(), expected.toStdString());
}

// A page that calls the hooks object itself reaches the body filter only for a request the
// engine saw it send after asking: an invented ticket, or one whose request never left, gets
// nothing and never reaches the delegate.
TEST_F(PageRequestHooksTest, BodyFilterOnlyForRequestsThePageSent)
{
    QWebEnginePage *page = openFilteringPage();
    ASSERT_TRUE(page);
    const QString result = run(page, withHooks(R"JS(
          hooks.filterResponse('invented', 200, 'OK', location.href, '', btoa('secret'), function (invented) {
            hooks.beforeLoad('POST', location.origin + '/never', [['usesecbody', '1']], '', function (asked) {
              hooks.filterResponse(asked.ticket, 200, 'OK', location.origin + '/never', '', btoa('secret'),
                                   function (unsent) {
                resolve(JSON.stringify([invented, asked.ticket.length > 0, unsent]));
              });
            });
          });)JS"));
    EXPECT_EQ(result.toStdString(), "[{},true,{}]");
    EXPECT_EQ(count("beforeResourceLoad"), 1);
    EXPECT_EQ(count("resourceResponse"), 0);
}

// A ticket answers one response: spent once, it is gone, and a second filterResponse with it
// never reaches the delegate again. The page asks the header hook itself and sends the request
// with a beacon, which the wrapper leaves alone, so it knows a ticket whose request left.
TEST_F(PageRequestHooksTest, ATicketIsSpentOnce)
{
    QWebEnginePage *page = openFilteringPage();
    ASSERT_TRUE(page);
    const QString asked = run(page, withHooks(R"JS(
          hooks.beforeLoad('POST', location.origin + '/beacon', [['usesecbody', '1']], '', function (asked) {
            window.spend = function (spent) {
              hooks.filterResponse(asked.ticket, 200, 'OK', location.origin + '/beacon', '', btoa('secret'),
                                   function (first) {
                hooks.filterResponse(asked.ticket, 200, 'OK', location.origin + '/beacon', '', btoa('secret'),
                                     function (second) { spent(JSON.stringify([first, second])); });
              });
            };
            navigator.sendBeacon('/beacon', 'q');
            resolve(String(asked.ticket.length > 0));
          });)JS"));
    ASSERT_EQ(asked.toStdString(), "true");
    // The engine saw the beacon leave (and the request policy with it) once the server has it.
    ASSERT_TRUE(waitUntil([&] { return lastRequestTo("/beacon") != nullptr; }));
    const QString spent = run(page, QStringLiteral("new Promise(function (spent) { window.spend(spent); })"));
    const QString plain = QString::fromLatin1(kPlain.toBase64());
    EXPECT_EQ(spent.toStdString(), QStringLiteral("[{\"body\":\"%1\"},{}]").arg(plain).toStdString());
    EXPECT_EQ(count("resourceResponse"), 1);
}

// An answer whose request never left (the engine refused it) is not taken for a later request
// to the same address: that one gets the hook's answer for itself.
TEST_F(PageRequestHooksTest, AnAnswerServesOnlyItsOwnRequest)
{
    QWebEnginePage *page = openPage(true);
    ASSERT_TRUE(page);
    delegate.editHeaders = [](HeaderMap &headers) { headers.emplace(QStringLiteral("X-Signed"), QStringLiteral("sig")); };
    delegate.beforeResourceLoadAnswer = true;
    runScript(page, "var frame = document.createElement('iframe'); frame.src = '/refusing.html';"
                    " document.body.appendChild(frame); 0");
    ASSERT_TRUE(waitUntil([&] { return runScript(page, "!!(frames[0] && frames[0].xhrCase)").toBool(); }));

    const int asked = count("beforeResourceLoad");
    const QString refused = run(page, "frames[0].xhrCase({method: 'POST', url: '/once', body: 'first'})");
    EXPECT_TRUE(refused.contains(QLatin1String("\"error\""))) << refused.toStdString();
    ASSERT_EQ(count("beforeResourceLoad"), asked + 1);
    ASSERT_EQ(lastRequestTo("/once"), nullptr);

    // A request the script does not wrap (a synchronous one), to the same address.
    EXPECT_EQ(runScript(page, "var x = new XMLHttpRequest(); x.open('POST', '/once', false); x.send('second');"
                              " x.status").toInt(),
              200);
    EXPECT_EQ(count("beforeResourceLoad"), asked + 2) << "the hook was not asked for the later request";
    const auto *sent = lastRequestTo("/once");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->body, QByteArray("second"));
    EXPECT_EQ(sent->header("X-Signed"), QByteArray("sig"));
}

}  // namespace
