// What the request-header hook and the body filter cost a page's XMLHttpRequests: POSTs whose
// header hook answers false, POSTs marked "usesecbody" whose body filter answers false, and GETs
// (never asked), each timed in a page made with the crypto switch on beside the same requests
// in a page made with it off (nothing wrapped), in one run. Requests go one after another to a
// loopback server, timed in the page over several alternating rounds; medians are printed side
// by side.
#include "bench/bench_wait.h"
#include "bench/offscreen_engine.h"
#include "testsupport/loopback_http_server.h"
#include "vennic/app/archive_schemes.h"
#include "vennic/app/kov_util.h"
#include "vennic/client/browser_host.h"
#include "vennic/client/client_handler.h"
#include "vennic/client/recording_delegate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWebEnginePage>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::waitFor;
using namespace vennic;

const int kRequestsPerRound = 200;
const int kRounds = 7;

// Sets window.benchResult to the microseconds per request of kRequestsPerRound sequential
// requests after a warm-up.
QString timingScript(const char *method, bool marked)
{
    return QStringLiteral(
               "window.benchResult = 0;"
               "(async function () {"
               "  function one() {"
               "    return new Promise(function (done) {"
               "      var x = new XMLHttpRequest(); x.open('%1', '/data');"
               "      if (%2) x.setRequestHeader('usesecbody', '1');"
               "      x.onloadend = done; x.send('%1' === 'GET' ? null : 'account=1&amount=2');"
               "    });"
               "  }"
               "  for (var i = 0; i < 20; ++i) await one();"
               "  var start = performance.now();"
               "  for (var i = 0; i < %3; ++i) await one();"
               "  window.benchResult = (performance.now() - start) * 1000 / %3;"
               "})(); 0")
        .arg(QLatin1String(method))
        .arg(marked ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(kRequestsPerRound);
}

double timeRound(QWebEnginePage *page, const QString &script)
{
    page->runJavaScript(script);
    double result = 0;
    bool answered = true;
    // Asked every 50 ms, so that the questions do not load the page being timed.
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    waitFor([&] {
        if (answered && sinceAsked.elapsed() >= 50) {
            answered = false;
            sinceAsked.restart();
            page->runJavaScript(QStringLiteral("window.benchResult"), [&](const QVariant &value) {
                result = value.toDouble();
                answered = true;
            });
        }
        return result > 0;
    });
    return result;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    bench::prepareOffscreenEngine();
    vennic::RegisterArchiveSchemes();
    QApplication app(argc, argv);

    testsupport::LoopbackHttpServer server;
    server.setResponse("/page.html", testsupport::LoopbackHttpServer::ok("<html><body></body></html>", "text/html"));
    server.setResponse("/data", testsupport::LoopbackHttpServer::ok(R"({"balance":"1024.00","currency":"CNY"})",
                                                                      "application/json"));

    QWidget host;
    host.resize(800, 600);
    vennic::testing::RecordingDelegate delegate;  // both hooks answer false
    auto client = std::make_shared<ClientHandler>(&delegate);
    QWebEnginePage *pages[2] = {nullptr, nullptr};  // crypto off, crypto on
    for (int crypto = 0; crypto < 2; ++crypto) {
        KovUtil::SetEnableCrypto(crypto != 0);
        WindowInfo info;
        info.parent_view = &host;
        info.bounds = QRect(0, 0, 800, 600);
        const int loads = delegate.loadEnds;
        RefPtr<Browser> browser = BrowserHost::CreateBrowserSync(info, client, server.url("/page.html").toString(),
                                                                 BrowserSettings(), nullptr, nullptr);
        if (!browser || !waitFor([&] { return delegate.loadEnds > loads; })) {
            std::fprintf(stderr, "request_hook_bench: the page did not load\n");
            return 1;
        }
        pages[crypto] = browser->GetQtPage();
    }

    struct Kind {
        const char *label;
        const char *method;
        bool marked;
        std::vector<double> times[2];
    };
    Kind kinds[] = {
        {"POST, header hook answering false     ", "POST", false, {}},
        {"POST usesecbody, both hooks false     ", "POST", true, {}},
        {"GET (never asked)                     ", "GET", false, {}},
    };
    for (int round = 0; round < kRounds; ++round) {
        for (Kind &kind : kinds) {
            for (int crypto = 0; crypto < 2; ++crypto) {
                KovUtil::SetEnableCrypto(crypto != 0);
                const double time = timeRound(pages[crypto], timingScript(kind.method, kind.marked));
                if (time <= 0) {
                    std::fprintf(stderr, "request_hook_bench: a round did not finish\n");
                    return 1;
                }
                kind.times[crypto].push_back(time);
            }
        }
    }

    std::printf("XMLHttpRequest round trip on loopback, median of %d rounds of %d requests\n", kRounds,
                kRequestsPerRound);
    std::printf("  %s %14s %14s %8s\n", "                                      ", "crypto on", "crypto off", "ratio");
    for (const Kind &kind : kinds) {
        const double on = median(kind.times[1]);
        const double off = median(kind.times[0]);
        std::printf("  %s %11.1f us %11.1f us %8.2f\n", kind.label, on, off, on / off);
    }
    std::printf("  header hook asked %d times, body filter %d times\n",
                int(delegate.events.count(QStringLiteral("beforeResourceLoad"))),
                int(delegate.events.count(QStringLiteral("resourceResponse"))));
    for (const auto &browser : std::vector<RefPtr<Browser>>(client->GetBrowserList()))
        browser->GetHost()->CloseBrowser(true);
    waitFor([&] { return client->GetBrowserList().empty(); }, 10000);
    client->DetachDelegate();
    return 0;
}
