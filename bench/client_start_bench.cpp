// The whole client's start beside a minimal Qt WebEngine program (one QWebEngineView in a
// QMainWindow, Qt's own QtWebEngineProcess), both loading the same loopback page, alternately,
// each run a fresh process:
// - time from process start to the first page loaded and to its first contentful paint, with a
//   cold profile (a fresh home each run) and a warm one (the same home again);
// - the client whose configuration server takes the request and never answers;
// - the whole process tree's resident memory with that one page, each page counted once;
// - the path every user takes, the main figures: the client's first page is the home archive's
//   own (its shipped home.zip, under the bank host's https address), beside the minimal
//   program loading the same document from loopback. The archive page carries no report, so
//   both pages are read once they have settled, through the engine's remote debugging (the
//   page's own load and first-paint times, against the wall clock at process start); nothing
//   is asked while they start.
// The client is the real executable with its own settings file pointing at loopback. Its
// configuration server answers "not found", so the client takes the configuration and home
// archive it ships (the shipped configuration would send it to its content network's host for
// the archive, a name that must not be looked up here). The page reports its load and its first
// contentful paint to the server, which times them.
//
// HALVOR_BENCH_ROUNDS sets the runs of each kind (11 unless set); without HALVOR_BENCH_MODE the
// program is the driver, with HALVOR_BENCH_MODE=minimal it is the minimal program.
#include "process_tree_memory.h"
#include "testsupport/client_process.h"
#include "testsupport/devtools_client.h"
#include "testsupport/loopback_http_server.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QTcpServer>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using testsupport::ClientProcess;
using testsupport::DevToolsClient;
using testsupport::LoopbackHttpServer;

const char kPagePath[] = "/bench/page.html";
const char kHomePagePath[] = "/bench/home/index.html";  // the home archive's page, from loopback
const int kSettledMs = 4000;  // a shipped-path run is read this long after its start
const char kConfigPath[] = "/pbank/filefs/public/801/pbank/A02/client/prod/BrowserConfig.json";
const int kSettleMs = 1000;  // after the load, before memory is read
const int kRunTimeoutMs = 60000;

const QByteArray kPage = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>Dorvan</title>
<script>
new PerformanceObserver(function (list) {
  list.getEntries().forEach(function (e) {
    if (e.name === 'first-contentful-paint') navigator.sendBeacon('/bench/fcp');
  });
}).observe({type: 'paint', buffered: true});
addEventListener('load', function () { navigator.sendBeacon('/bench/loaded'); });
</script></head>
<body><h1>Dorvan 网上银行</h1><p>A page of text for the first contentful paint.</p></body></html>
)";

int minimalProgram(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QMainWindow window;
    auto *view = new QWebEngineView(&window);
    window.setCentralWidget(view);
    window.resize(1024, 768);
    window.show();
    view->load(QUrl(QString::fromLocal8Bit(qgetenv("HALVOR_BENCH_URL"))));
    return application.exec();
}

// One run: milliseconds from start to the page's load and first paint, and the tree's memory.
struct Run
{
    double loadedMs = -1;
    double paintMs = -1;
    qint64 treeBytes = -1;
};

// The server's view of the page's two reports.
class Reports
{
public:
    explicit Reports(LoopbackHttpServer &server)
    {
        QObject::connect(&server, &LoopbackHttpServer::requestReceived, [this](const LoopbackHttpServer::Request &r) {
            const double at = m_timer.nsecsElapsed() / 1e6;
            if (r.target == "/bench/loaded" && m_loaded < 0)
                m_loaded = at;
            if (r.target == "/bench/fcp" && m_paint < 0)
                m_paint = at;
        });
    }
    void start()
    {
        m_loaded = m_paint = -1;
        m_timer.start();
    }
    // Waits for both reports while running returns true; false on timeout.
    bool wait(const std::function<bool()> &running)
    {
        while (m_timer.elapsed() < kRunTimeoutMs && running()) {
            if (m_loaded >= 0 && m_paint >= 0)
                return true;
            ClientProcess::spin(2);
        }
        return m_loaded >= 0 && m_paint >= 0;
    }
    Run run() const { return Run{m_loaded, m_paint, -1}; }

private:
    QElapsedTimer m_timer;
    double m_loaded = -1;
    double m_paint = -1;
};

class Driver
{
public:
    Driver()
    {
        m_server.setResponse(QString::fromLatin1(kPagePath), LoopbackHttpServer::ok(kPage, "text/html; charset=utf-8"));
        m_server.setResponse(QStringLiteral("/bench/loaded"), LoopbackHttpServer::ok("", "text/plain"));
        m_server.setResponse(QStringLiteral("/bench/fcp"), LoopbackHttpServer::ok("", "text/plain"));
        QSettings shipped(QStringLiteral(HALVOR_APP_DIR "/halvor.ini"), QSettings::IniFormat);
        m_shippedHomePage = shipped.value(QStringLiteral("g_page_homezip")).toString().toUtf8();
        QFile homePage(QStringLiteral(HALVOR_HOME_PAGE));
        if (homePage.open(QIODevice::ReadOnly))
            m_server.setResponse(QString::fromLatin1(kHomePagePath),
                                 LoopbackHttpServer::ok(homePage.readAll(), "text/html; charset=utf-8"));
    }

    bool ready() const { return m_server.isListening(); }

    void stallConfig(bool stall)
    {
        LoopbackHttpServer::Response response = LoopbackHttpServer::status(404);
        if (stall)
            response.delivery = LoopbackHttpServer::Delivery::StallBeforeHeaders;
        m_server.setResponse(QString::fromLatin1(kConfigPath), response);
    }

    // user null: a fresh home.
    Run client(ClientProcess::User *user, bool measureMemory)
    {
        std::unique_ptr<ClientProcess::User> fresh;
        if (!user) {
            fresh.reset(new ClientProcess::User);
            user = fresh.get();
        }
        user->writeSettings(m_server.port());
        user->writeDocumentsConfig(QByteArray("{\"address\":\"") + m_server.url(QString::fromLatin1(kPagePath)).toEncoded() + "\"}");
        m_reports.start();
        ClientProcess process(*user);
        Run run;
        if (m_reports.wait([&] { return process.running(); })) {
            run = m_reports.run();
            if (measureMemory) {
                ClientProcess::spin(kSettleMs);
                run.treeBytes = ProcessTreeResidentBytes(process.process().processId());
            }
        }
        process.signal(SIGTERM);
        process.waitForExit(30000);
        return run;
    }

    // home null: a fresh home.
    Run minimal(QTemporaryDir *home, bool measureMemory)
    {
        std::unique_ptr<QTemporaryDir> fresh;
        if (!home) {
            fresh.reset(new QTemporaryDir);
            home = fresh.get();
        }
        const QProcessEnvironment env = minimalEnvironment(*home, QString::fromLatin1(kPagePath));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_reports.start();
        process.start(QCoreApplication::applicationFilePath(), QStringList());
        Run run;
        if (m_reports.wait([&] { return process.state() != QProcess::NotRunning; })) {
            run = m_reports.run();
            if (measureMemory) {
                ClientProcess::spin(kSettleMs);
                run.treeBytes = ProcessTreeResidentBytes(process.processId());
            }
        }
        process.terminate();
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
        }
        return run;
    }

    // The shipped path: no first address of the user's, so the client opens the home archive's
    // page. user null: a fresh home.
    Run clientShipped(ClientProcess::User *user, bool measureMemory)
    {
        std::unique_ptr<ClientProcess::User> fresh;
        if (!user) {
            fresh.reset(new ClientProcess::User);
            user = fresh.get();
        }
        user->writeSettings(m_server.port());
        // The settings lead every address to loopback; the home page's stays the shipped one,
        // on the bank host, which the home archive answers.
        QFile settings(user->settingsPath());
        if (settings.open(QIODevice::ReadWrite)) {
            QByteArray text = settings.readAll();
            const int line = text.indexOf("\ng_page_homezip=");
            if (line >= 0) {
                const int end = text.indexOf('\n', line + 1);
                text.replace(line, (end < 0 ? text.size() : end) - line, "\ng_page_homezip=" + m_shippedHomePage);
                settings.resize(0);
                settings.write(text);
            }
            settings.close();
        }
        ClientProcess::Options options;
        options.remoteDebugging = true;
        const qint64 started = QDateTime::currentMSecsSinceEpoch();
        ClientProcess process(*user, options);
        const Run run = settled(process.devToolsPort(5000), QUrl(QString::fromUtf8(m_shippedHomePage)), started,
                                measureMemory ? process.process().processId() : 0);
        process.signal(SIGTERM);
        process.waitForExit(30000);
        return run;
    }

    // The minimal program with the home archive's page from loopback, read as clientShipped reads.
    Run minimalShipped(QTemporaryDir *home, bool measureMemory)
    {
        std::unique_ptr<QTemporaryDir> fresh;
        if (!home) {
            fresh.reset(new QTemporaryDir);
            home = fresh.get();
        }
        QProcess process;
        QProcessEnvironment env = minimalEnvironment(*home, QString::fromLatin1(kHomePagePath));
        quint16 port = 0;
        {
            QTcpServer probe;  // a port the system just handed out
            probe.listen(QHostAddress::LocalHost, 0);
            port = probe.serverPort();
        }
        env.insert(QStringLiteral("QTWEBENGINE_REMOTE_DEBUGGING"), QStringLiteral("127.0.0.1:%1").arg(port));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 started = QDateTime::currentMSecsSinceEpoch();
        process.start(QCoreApplication::applicationFilePath(), QStringList());
        const Run run =
            settled(port, m_server.url(QString::fromLatin1(kHomePagePath)), started, measureMemory ? process.processId() : 0);
        process.terminate();
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
        }
        return run;
    }

private:
    QProcessEnvironment minimalEnvironment(const QTemporaryDir &home, const QString &pagePath) const
    {
        QDir().mkpath(home.path() + QStringLiteral("/run"));
        QFile::setPermissions(home.path() + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/run"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        // The switches the client is started with (testsupport/client_process.cpp).
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                   QStringLiteral("--host-resolver-rules=\"MAP * ~NOTFOUND, EXCLUDE 127.0.0.1\" --disable-gpu "
                                  "--no-first-run --disable-background-networking --disable-component-update"));
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "QTWEBENGINE_PROCESS_PATH",
                                 "QTWEBENGINEPROCESS_PATH", "QTWEBENGINE_REMOTE_DEBUGGING"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("HALVOR_BENCH_MODE"), QStringLiteral("minimal"));
        env.insert(QStringLiteral("HALVOR_BENCH_URL"), m_server.url(pagePath).toString());
        return env;
    }

    // Once the run has settled (the loopback server answering meanwhile), the load and first
    // paint of the page at address as the page itself timed them, from started (ms since the
    // epoch); the tree's memory when pid is set.
    Run settled(quint16 devToolsPort, const QUrl &address, qint64 started, qint64 pid)
    {
        Run run;
        if (!devToolsPort)
            return run;
        const DevToolsClient devtools(devToolsPort);
        for (int waited = 0; waited < kRunTimeoutMs; waited += kSettledMs) {
            ClientProcess::spin(kSettledMs);
            for (const DevToolsClient::Page &page : devtools.pages()) {
                if (QUrl(page.url) != address)
                    continue;
                const QJsonArray times =
                    devtools
                        .evaluate(page, QStringLiteral(
                                            "(function () { var p = performance.getEntriesByName('first-contentful-paint')[0];"
                                            " return performance.timing.loadEventEnd > 0 && p ?"
                                            " [performance.timing.loadEventEnd, performance.timeOrigin + p.startTime] : null; })()"))
                        .toArray();
                if (times.size() != 2)
                    continue;
                run.loadedMs = times[0].toDouble() - double(started);
                run.paintMs = times[1].toDouble() - double(started);
                if (pid)
                    run.treeBytes = ProcessTreeResidentBytes(pid);
                return run;
            }
        }
        return run;
    }

    LoopbackHttpServer m_server;
    Reports m_reports{m_server};
    QByteArray m_shippedHomePage;
};

double median(std::vector<double> values)
{
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v < 0; }), values.end());
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void printRow(const char *what, const std::vector<double> &client, const std::vector<double> &minimal,
              const char *unit, double scale)
{
    const double c = median(client) / scale, m = median(minimal) / scale;
    std::printf("  %-48s client %9.1f %s   minimal %9.1f %s   ratio %5.2f   (%zu runs each)\n", what, c, unit, m, unit,
                m > 0 && c > 0 ? c / m : -1.0, client.size());
    std::fflush(stdout);
}

int drive(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int rounds = qEnvironmentVariableIsSet("HALVOR_BENCH_ROUNDS")
                           ? std::max(1, qEnvironmentVariableIntValue("HALVOR_BENCH_ROUNDS"))
                           : 11;
    Driver driver;
    if (!driver.ready()) {
        std::fprintf(stderr, "client_start_bench: no loopback server\n");
        return 1;
    }
    driver.stallConfig(false);
    // One start of each first, so both find the system's libraries in memory alike.
    driver.minimal(nullptr, false);
    driver.client(nullptr, false);

    std::printf("client start on the shipped path (first page the home archive's, as every user starts) beside a\n"
                "minimal Qt WebEngine program loading the same document from loopback, medians:\n");
    for (const bool warm : {false, true}) {
        std::vector<double> cLoad, cPaint, mLoad, mPaint, cBytes, mBytes;
        ClientProcess::User clientHome;
        QTemporaryDir minimalHome;
        if (warm) {
            driver.minimalShipped(&minimalHome, false);
            driver.clientShipped(&clientHome, false);
        }
        for (int i = 0; i < rounds; ++i) {
            const Run m = driver.minimalShipped(warm ? &minimalHome : nullptr, !warm);
            const Run c = driver.clientShipped(warm ? &clientHome : nullptr, !warm);
            mLoad.push_back(m.loadedMs), mPaint.push_back(m.paintMs), mBytes.push_back(m.treeBytes);
            cLoad.push_back(c.loadedMs), cPaint.push_back(c.paintMs), cBytes.push_back(c.treeBytes);
        }
        printRow(warm ? "home page loaded, warm profile" : "home page loaded, cold profile", cLoad, mLoad, "ms", 1);
        printRow(warm ? "home page first contentful paint, warm profile" : "home page first contentful paint, cold",
                 cPaint, mPaint, "ms", 1);
        if (!warm && median(cBytes) >= 0)
            printRow("whole process tree memory, home archive page", cBytes, mBytes, "MiB", 1024.0 * 1024.0);
    }

    std::printf("client start beside a minimal Qt WebEngine program, same loopback page, medians:\n");
    for (const bool warm : {false, true}) {
        std::vector<double> cLoad, cPaint, mLoad, mPaint;
        ClientProcess::User clientHome;
        QTemporaryDir minimalHome;
        if (warm) {  // the profile of an earlier run
            driver.minimal(&minimalHome, false);
            driver.client(&clientHome, false);
        }
        for (int i = 0; i < rounds; ++i) {
            const Run m = driver.minimal(warm ? &minimalHome : nullptr, false);
            const Run c = driver.client(warm ? &clientHome : nullptr, false);
            mLoad.push_back(m.loadedMs), mPaint.push_back(m.paintMs);
            cLoad.push_back(c.loadedMs), cPaint.push_back(c.paintMs);
        }
        printRow(warm ? "first page loaded, warm profile" : "first page loaded, cold profile", cLoad, mLoad, "ms", 1);
        printRow(warm ? "first contentful paint, warm profile" : "first contentful paint, cold profile", cPaint,
                 mPaint, "ms", 1);
    }

    {
        std::vector<double> cBytes, mBytes;
        for (int i = 0; i < rounds; ++i) {
            mBytes.push_back(driver.minimal(nullptr, true).treeBytes);
            cBytes.push_back(driver.client(nullptr, true).treeBytes);
        }
        if (median(cBytes) < 0)
            std::printf("  whole-tree memory: page frames are not readable (needs root)\n");
        else
            printRow("whole process tree memory, one page", cBytes, mBytes, "MiB", 1024.0 * 1024.0);
    }

    {
        // The start-up download's 10 s limit makes each run long: three at most.
        const int stalledRounds = std::min(rounds, 3);
        std::vector<double> cLoad, mLoad;
        driver.stallConfig(true);
        for (int i = 0; i < stalledRounds; ++i) {
            mLoad.push_back(driver.minimal(nullptr, false).loadedMs);
            cLoad.push_back(driver.client(nullptr, false).loadedMs);
        }
        driver.stallConfig(false);
        printRow("first page loaded, configuration server silent", cLoad, mLoad, "ms", 1);
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (qgetenv("HALVOR_BENCH_MODE") == "minimal")
        return minimalProgram(argc, argv);
    if (!qEnvironmentVariableIsSet("HALVOR_APP_DIR"))
        qputenv("HALVOR_APP_DIR", HALVOR_APP_DIR);
    return drive(argc, argv);
}
