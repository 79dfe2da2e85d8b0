// Start-up time from process start until the engine has loaded a first trivial page: the
// client's engine start (its settings, switches, single instance and InitCef, every engine
// role served by the same executable) beside a minimal Qt WebEngine program (default
// profile, Qt's own QtWebEngineProcess), on the same loopback page in the same run.
//
// The program is its own driver: without HALVOR_BENCH_MODE it serves the page and starts
// itself in both modes, alternately, several times.
#include "apps/ebank/ebank_ui/app/ebank_ui.h"
#include "apps/ebank/ebank_ui/app/engine_settings.h"
#include "vennic/app/browser_manager.h"
#include "vennic/app/init_cef.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <vector>

namespace {

const int kRounds = 7;

int loadAndReport(QWebEnginePage *page, QApplication &application)
{
    QObject::connect(page, &QWebEnginePage::loadFinished, [&application](bool ok) {
        std::cout << (ok ? "loaded" : "failed") << std::endl;
        application.quit();
    });
    page->load(QUrl(QString::fromLocal8Bit(qgetenv("HALVOR_BENCH_URL"))));
    application.exec();
    delete page;
    return 0;
}

int runClient(int argc, char **argv)
{
    vennic::CefSettings settings;
    ebank_ui::FillEngineSettings(settings, QDir::homePath().toStdString());
    ebank_ui::ConfigureEngineSwitches();
    const int subProcessExit = vennic::InitCef(argc, argv, settings);
    if (subProcessExit >= 0)
        return subProcessExit;
    ebank_ui::AppInit(argc, argv);
    ebank_ui::StartMessageLoop();
    auto *app = static_cast<QApplication *>(QCoreApplication::instance());
    loadAndReport(new QWebEnginePage(vennic::BrowserManager::Get()->GetRequestContext()), *app);
    ebank_ui::StopMessageLoop();
    vennic::ShutdownCef();
    return 0;
}

int runPlain(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    return loadAndReport(new QWebEnginePage(QWebEngineProfile::defaultProfile()), application);
}

// Milliseconds from starting the program in mode until it reports the page loaded.
double timeOneStart(const QString &mode, const QString &url)
{
    QTemporaryDir home(QDir::tempPath() + "/halvor-bench-XXXXXX");
    QDir().mkpath(home.path() + "/run");
    QFile::setPermissions(home.path() + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", home.path() + "/run");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_QUICK_BACKEND", "software");
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    env.insert("QTWEBENGINE_CHROMIUM_FLAGS",
               "--host-resolver-rules=\"MAP * ~NOTFOUND, EXCLUDE 127.0.0.1\" --disable-gpu");
    env.remove("QTWEBENGINEPROCESS_PATH");
    env.insert("HALVOR_BENCH_MODE", mode);
    env.insert("HALVOR_BENCH_URL", url);

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(QCoreApplication::applicationFilePath(), QStringList());
    QByteArray out;
    double elapsed = -1;
    while (timer.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        out += process.readAllStandardOutput();
        if (out.contains("loaded\n")) {
            elapsed = timer.nsecsElapsed() / 1e6;
            break;
        }
        if (out.contains("failed\n") || process.state() == QProcess::NotRunning)
            break;
    }
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
    return elapsed;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

int drive(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                const QByteArray body = "<html><head><title>t</title></head><body>t</body></html>";
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                              + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    const QString url = QString("http://127.0.0.1:%1/").arg(server.serverPort());

    // One start of each first, so both find the system's libraries in memory alike.
    timeOneStart("plain", url);
    timeOneStart("client", url);
    std::vector<double> plain;
    std::vector<double> client;
    for (int round = 0; round < kRounds; ++round) {
        const double p = timeOneStart("plain", url);
        const double c = timeOneStart("client", url);
        if (p < 0 || c < 0) {
            std::cerr << "engine_start_bench: a start did not load the page" << std::endl;
            return 1;
        }
        plain.push_back(p);
        client.push_back(c);
    }
    const double p = median(plain);
    const double c = median(client);
    std::printf("engine start to first page loaded, median of %d starts each:\n", kRounds);
    std::printf("  minimal Qt WebEngine program: %8.1f ms\n", p);
    std::printf("  client engine start-up:       %8.1f ms\n", c);
    std::printf("  ratio client / minimal:       %8.2f\n", c / p);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = qgetenv("HALVOR_BENCH_MODE");
    if (mode == "client")
        return runClient(argc, argv);
    if (mode == "plain")
        return runPlain(argc, argv);
    return drive(argc, argv);
}
