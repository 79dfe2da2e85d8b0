// Round trip of one page call answered at once in C++: from calling hvClient.getVersion() in
// the page to its resolved promise, through the page bridge (page script, channel, process
// message to the engine client, reply through the frame). Beside it, in the same run, the
// bare QWebChannel round trip it is built on: a page calling a slot of the same shape whose
// C++ side emits the answer signal at once. Both are timed in the page, with calls made one
// after another, over several alternating rounds; the medians are printed with their ratio.
#include "apps/ebank/bridge/page_bridge.h"
#include "apps/ebank/bridge/recording_client_delegate.h"
#include "bench/bench_wait.h"
#include "bench/offscreen_engine.h"
#include "vennic/app/archive_schemes.h"
#include "vennic/client/browser_host.h"
#include "vennic/client/client_handler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using bench::waitFor;

using namespace vennic;
using namespace bridge_testing;

const int kCallsPerRound = 500;
const int kRounds = 7;

// Times kCallsPerRound sequential awaits of call() after a warm-up and logs
// "T <microseconds per call>".
QString timingScript(const QString &call)
{
    return QStringLiteral(
               "(async function () {"
               "  var call = function () { return %1; };"
               "  for (var i = 0; i < 50; ++i) await call();"
               "  var start = performance.now();"
               "  for (var i = 0; i < %2; ++i) await call();"
               "  console.log('T ' + ((performance.now() - start) * 1000 / %2));"
               "})();")
        .arg(call)
        .arg(kCallsPerRound);
}

// The bare channel: the same slot and signal shape as the bridge's channel object.
class Echo : public QObject {
    Q_OBJECT
public slots:
    void post(const QString &fullName, const QVariantList &) { emit reply(fullName, QVariantList{2}); }
signals:
    void reply(const QString &fullName, const QVariantList &values);
};

class LoggingPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    QStringList lines;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                  const QString &) override
    {
        if (message.startsWith(QLatin1String("T ")))
            lines << message.mid(2);
    }
};

const char kBarePageScript[] = R"js(
window.bareCall = (function () {
    var pending = null, object = null, queue = [];
    new QWebChannel(qt.webChannelTransport, function (channel) {
        object = channel.objects.echo;
        object.reply.connect(function (name, values) { var r = pending; pending = null; r(values[0]); });
        queue.forEach(function (f) { f(); });
    });
    return function () {
        return new Promise(function (resolve) {
            pending = resolve;
            var send = function () { object.post('abcdefghijklmnopqrstuvwxyzabcdef_getVersion', []); };
            object ? send() : queue.push(send);
        });
    };
})();
)js";

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    bench::prepareOffscreenEngine();
    vennic::RegisterArchiveSchemes();
    QApplication app(argc, argv);

    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, [&server]() {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket]() {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                              "Content-Length: 26\r\n\r\n<html><body></body></html>");
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));

    // The bridge: every getVersion is answered with 2 as soon as it arrives.
    InstallPageBridge();
    QWidget host;
    host.resize(800, 600);
    RecordingDelegate delegate;
    delegate.onMessage = [](const Received &call) {
        RefPtr<ProcessMessage> reply = ProcessMessage::Create(call.message->GetName());
        reply->GetArgumentList()->SetInt(0, 2);
        call.browser->GetMainFrame()->SendProcessMessage(PID_RENDERER, reply);
    };
    auto client = std::make_shared<ClientHandler>(&delegate);
    WindowInfo info;
    info.parent_view = &host;
    info.bounds = QRect(0, 0, 800, 600);
    RefPtr<Browser> browser =
        BrowserHost::CreateBrowserSync(info, client, url.toString(), BrowserSettings(), nullptr, nullptr);

    // The bare channel, on a profile of its own; declared first, so it outlives its page.
    QWebChannel channel;
    Echo echo;
    QWebEngineProfile bareProfile;
    QFile channelClient(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    channelClient.open(QIODevice::ReadOnly);
    QWebEngineScript script;
    script.setSourceCode(QString::fromUtf8(channelClient.readAll()) + QString::fromLatin1(kBarePageScript));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    bareProfile.scripts()->insert(script);
    // Shown like the bridge's page: in a view of its own in the same host widget.
    QWebEngineView bareView(&host);
    bareView.setGeometry(0, 0, 800, 600);
    auto *barePage = new LoggingPage(&bareProfile, &bareView);
    bareView.setPage(barePage);
    bareView.show();
    channel.registerObject(QStringLiteral("echo"), &echo);
    barePage->setWebChannel(&channel);
    bool bareLoaded = false;
    QObject::connect(barePage, &QWebEnginePage::loadFinished, [&bareLoaded](bool) { bareLoaded = true; });
    barePage->load(url);

    if (!waitFor([&] { return delegate.loads > 0 && bareLoaded; })) {
        std::fprintf(stderr, "page_call_bench: the pages did not load\n");
        return 1;
    }

    std::vector<double> bridge;
    std::vector<double> bare;
    for (int round = 0; round < kRounds; ++round) {
        const int bridgeBefore = delegate.lines.size();
        browser->GetMainFrame()->ExecuteJavaScript(timingScript(QStringLiteral("hvClient.getVersion()")), QString(), 0);
        if (!waitFor([&] { return delegate.lines.size() > bridgeBefore; }))
            return 1;
        bridge.push_back(delegate.lines.last().toDouble());

        const int bareBefore = barePage->lines.size();
        barePage->runJavaScript(timingScript(QStringLiteral("window.bareCall()")));
        if (!waitFor([&] { return barePage->lines.size() > bareBefore; }))
            return 1;
        bare.push_back(barePage->lines.last().toDouble());
    }

    const double bridgeMedian = median(bridge);
    const double bareMedian = median(bare);
    std::printf("page call round trip, median of %d rounds of %d calls\n", kRounds, kCallsPerRound);
    std::printf("  page bridge (hvClient.getVersion answered in C++): %8.1f us\n", bridgeMedian);
    std::printf("  bare QWebChannel slot and signal:                  %8.1f us\n", bareMedian);
    std::printf("  ratio bridge / bare:                               %8.2f\n", bridgeMedian / bareMedian);

    browser->GetHost()->CloseBrowser(true);
    client->DetachDelegate();
    return 0;
}

#include "page_call_bench.moc"
