// Archive pages under their host's own address (request interception through a companion
// page): what it costs beside the same pages without it, in the same run.
// - Memory: the whole process tree's proportional set size (shared pages counted once) with
//   one archive page, and the growth for each further page, with interception and with the
//   archive schemes (no interception). Each mode runs in a fresh process of this program.
// - Time: 100 sequential XMLHttpRequests from an archive page to archive entries, to paths of
//   the same host that the archive lacks (never paused: they go to the network), to the same
//   files on a loopback server without interception (a host that no archive maps), and to the
//   same entries from the archive page under the archive schemes (no interception).
//
// Without HALVOR_BENCH_MODE the program is its own driver: it runs itself in both modes,
// alternately, kChildRounds times each.
#include "bench/bench_wait.h"
#include "bench/offscreen_engine.h"
#include "vennic/app/archive_schemes.h"
#include "vennic/archive/resource_file_map.h"
#include "vennic/archive/zip_test_fixture.h"
#include "vennic/client/browser_host.h"
#include "vennic/client/client_handler.h"
#include "vennic/client/recording_delegate.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QWebEnginePage>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::waitFor;

using namespace vennic;

const int kFiles = 100;
const int kFurtherPages = 8;
// Both round counts are odd, so median() lands on a true middle value: index 3 of 7, index 1 of 3.
// With an even count it would return the upper of the two middle values.
const int kRounds = 7;
const int kChildRounds = 3;

// The archive entries and the server's replies both take their bodies from here, so file N stands
// for the same content whichever way a page fetches it and the timings stay comparable.
QByteArray fileBody(int i)
{
    return vennic::testing::TextBytes(2048 + i);
}

// A keep-alive HTTP/1.1 server on loopback for every host: /page.html and /data/fN.json.
class Server : public QTcpServer {
public:
    Server()
    {
        // Port 0 lets the system pick a free port; runMode reads it back through serverPort() to
        // build the page addresses.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

private:
    static void serve(QTcpSocket *socket)
    {
        // One readyRead may bring part of a request or several at once. The unfinished tail is
        // kept as a property of the socket and put in front of the next read, and the loop below
        // answers each complete head, ended by an empty line.
        QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        int end;
        while ((end = buffer.indexOf("\r\n\r\n")) >= 0) {
            const QByteArray head = buffer.left(end);
            buffer.remove(0, end + 4);
            // The target is the second word of the request line: "GET /data/f5.json HTTP/1.1"
            // gives "/data/f5.json".
            const QByteArray target = head.split(' ').value(1);
            QByteArray body = "<html><body>page</body></html>";
            QByteArray type = "text/html";
            // Accepts both /data/ and /netdata/, so file 7 has the same body under either prefix.
            // The pattern is anchored at the end, so a target with a query, such as
            // /data/f0.json?warm, keeps the default HTML body.
            const QRegularExpressionMatch match =
                QRegularExpression(QStringLiteral("^/(?:net)?data/f(\\d+)\\.json$")).match(QString::fromLatin1(target));
            if (match.hasMatch()) {
                body = fileBody(match.captured(1).toInt());
                type = "application/json";
            }
            // The connection stays open after a reply, so Content-Length is what tells the client
            // where the body ends.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        }
        socket->setProperty("buffer", buffer);
    }
};

// Proportional set size of a process and all its descendants, in KiB.
qint64 treePssKib(qint64 pid)
{
    qint64 total = 0;
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (rollup.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : rollup.readAll().split('\n')) {
            // The colon matters: smaps_rollup also has lines such as Pss_Anon, which are parts of
            // the same total. From "Pss:   1234 kB" the number 1234 is taken.
            if (line.startsWith("Pss:"))
                total += line.mid(4).trimmed().split(' ').value(0).toLongLong();
        }
    }
    // The kernel lists children under the thread that started them, so every thread's list has to
    // be read, not just the main thread's.
    const QStringList tasks = QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile children(QStringLiteral("/proc/%1/task/%2/children").arg(pid).arg(task));
        if (children.open(QIODevice::ReadOnly)) {
            for (const QByteArray &child : children.readAll().split(' ')) {
                // The list ends with a space, which leaves an empty last piece after the split.
                if (!child.trimmed().isEmpty())
                    total += treePssKib(child.trimmed().toLongLong());
            }
        }
    }
    return total;
}

// Takes a copy, so sorting leaves the caller's order alone. The vector must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Collects the page's timing lines ("T <figure>") besides what the recording delegate counts.
struct Delegate : vennic::testing::RecordingDelegate {
    QStringList lines;
    void OnConsoleMessage(RefPtr<Browser>, LogSeverity, const QString &message, const QString &, int) override
    {
        // Other console output is dropped, so each new entry in lines means that one timing script
        // has finished; "T 512.3" is stored as "512.3".
        if (message.startsWith(QLatin1String("T ")))
            lines << message.mid(2);
    }
};

// Times kFiles sequential requests to prefix + "fN.json" after a warm-up; logs "T <us per request>".
QString timingScript(const QString &prefix)
{
    return QStringLiteral(
               "(async function () {"
               "  var get = function (url) { return new Promise(function (done) {"
               "    var x = new XMLHttpRequest(); x.open('GET', url); x.onload = x.onerror = done; x.send(); }); };"
               "  for (var i = 0; i < 10; ++i) await get('%1f' + i + '.json?warm');"
               "  var start = performance.now();"
               "  for (var i = 0; i < %2; ++i) await get('%1f' + i + '.json');"
               "  console.log('T ' + ((performance.now() - start) * 1000 / %2));"
               "})();")
        .arg(prefix)
        .arg(kFiles);
}

int runMode(int argc, char **argv, bool intercepted)
{
    // Both test hosts resolve to loopback and other names fail, so no request leaves the machine.
    // With one process per site, archive pages share a renderer, and the growth per further page
    // is measured under that sharing.
    bench::prepareOffscreenEngine("--process-per-site --host-resolver-rules=\"MAP app.test 127.0.0.1, "
                                  "MAP net.test 127.0.0.1, MAP * ~NOTFOUND, EXCLUDE 127.0.0.1\"");
    // Has to come before QApplication, since Qt WebEngine accepts custom schemes only until the
    // application is created.
    vennic::RegisterArchiveSchemes();
    QApplication app(argc, argv);

    QTemporaryDir dir;
    QMap<QString, QByteArray> files{{"page.html", "<html><body>page</body></html>"}};
    for (int i = 0; i < kFiles; ++i)
        files.insert(QStringLiteral("data/f%1.json").arg(i), fileBody(i));
    const QString archive = dir.filePath("app.zip");
    if (!vennic::testing::MakeZip(dir.path(), archive, "pw", files))
        return 1;
    // Only app.test is mapped to the archive. net.test stays unmapped, so its pages reach the
    // loopback server. The map and the mode are set before the first page opens.
    InsertResourceFileMap(L"app.test", archive.toStdWString(), L"pw");
    SetArchiveInterceptionEnabled(intercepted);
    // The server answers from a thread of its own, as a real server would, not from the thread
    // that also runs every page.
    QThread serverThread;
    Server server;
    server.moveToThread(&serverThread);
    serverThread.start();
    const QString archivePage = QStringLiteral("http://app.test:%1/page.html").arg(server.serverPort());

    QWidget host;
    host.resize(800, 600);
    host.show();
    Delegate delegate;
    auto client = std::make_shared<ClientHandler>(&delegate);
    std::vector<RefPtr<Browser>> pages;
    auto openPage = [&](const QString &url) {
        WindowInfo info;
        info.parent_view = &host;
        info.bounds = QRect(0, 0, 800, 600);
        // The count is taken before the browser is created, so a load that ends during creation is
        // still noticed.
        const int before = delegate.loadEnds;
        pages.push_back(BrowserHost::CreateBrowserSync(info, client, url, BrowserSettings(), nullptr, nullptr));
        return waitFor([&] { return delegate.loadEnds > before; });
    };
    auto settledPss = [] {
        // The condition never holds, so the wait runs to its full limit and lets start-up work die
        // down before memory is read.
        waitFor([] { return false; }, 2500);
        return treePssKib(QCoreApplication::applicationPid());
    };

    // The baseline already includes the application, server and host window, so one - empty is
    // what the first page adds, with any engine processes started for it.
    const qint64 empty = settledPss();
    if (!openPage(archivePage))
        return 1;
    const qint64 one = settledPss();
    for (int i = 0; i < kFurtherPages; ++i) {
        if (!openPage(archivePage))
            return 1;
    }
    const qint64 more = settledPss();
    // Integer KiB: growth from 100000 to 180000 over 8 pages prints 10000. This line must come
    // before the T line, because main() reads the two by position.
    std::printf("MEM %lld %lld\n", one - empty, (more - one) / kFurtherPages);
    // Runs one timing script in the page and waits for its line. Calls must not overlap, as the
    // last line logged is taken as this call's result.
    auto time = [&](const RefPtr<Browser> &browser, const QString &prefix, std::vector<double> &into) {
        const int before = delegate.lines.size();
        browser->GetMainFrame()->ExecuteJavaScript(timingScript(prefix), QString(), 0);
        if (!waitFor([&] { return delegate.lines.size() > before; }))
            return false;
        into.push_back(delegate.lines.last().toDouble());
        return true;
    };
    if (!intercepted) {
        std::vector<double> bySchemes;
        for (int round = 0; round < kRounds; ++round) {
            if (!time(pages.front(), "/data/", bySchemes))
                return 1;
        }
        std::printf("T %f\n", median(bySchemes));
    } else {
        const QString net = QStringLiteral("http://net.test:%1/page.html").arg(server.serverPort());
        // Opened after the memory figures are printed, so this page does not count in them. It is
        // appended last, which is why pages.back() below is the net.test page.
        if (!openPage(net))
            return 1;
        RefPtr<Browser> archiveBrowser = pages.front();
        RefPtr<Browser> netBrowser = pages.back();
        std::vector<double> fromArchive, continued, loopback;
        for (int round = 0; round < kRounds; ++round) {
            // The three kinds take turns within each round, so a slow spell of the machine is
            // spread over them. The archive holds no netdata entries, so those requests go on to
            // the server.
            if (!time(archiveBrowser, "/data/", fromArchive) || !time(archiveBrowser, "/netdata/", continued)
                || !time(netBrowser, "/data/", loopback))
                return 1;
        }
        std::printf("T %f %f %f\n", median(fromArchive), median(continued), median(loopback));
    }
    std::fflush(stdout);
    for (const auto &browser : pages)
        browser->GetHost()->CloseBrowser(true);
    // The client was given the address of a local object, so it is detached before that object
    // goes out of scope.
    client->DetachDelegate();
    // The listening socket must be closed, and the server handed to another thread, from the
    // thread it lives in. The blocking call finishes this before quit() ends that thread's event
    // loop, and the server is then destroyed in the main thread, its owner again.
    QMetaObject::invokeMethod(&server, [&server] { server.close(); server.moveToThread(QCoreApplication::instance()->thread()); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}

// Starts this same program with the mode set and returns its MEM and T lines in printed order. A
// failed start, a run over five minutes or a non-zero exit gives an empty list, which main()
// rejects by its size. Errors pass straight through to the driver's own stderr.
QStringList runChild(const char *mode)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HALVOR_BENCH_MODE"), QString::fromLatin1(mode));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    if (!child.waitForFinished(300000) || child.exitCode() != 0)
        return QStringList();
    QStringList lines;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n'))
        if (line.startsWith("MEM ") || line.startsWith("T "))
            lines << QString::fromLatin1(line);
    return lines;
}

}  // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = qgetenv("HALVOR_BENCH_MODE");
    // Checked before any application object exists, because runMode creates its own QApplication
    // and a process may have only one. Any value other than "intercepted" runs the archive
    // schemes.
    if (!mode.isEmpty())
        return runMode(argc, argv, mode == "intercepted");

    QCoreApplication driver(argc, argv);
    std::vector<double> plainFirst, plainFurther, first, further, bySchemes, fromArchive, continued, loopback;
    for (int round = 0; round < kChildRounds; ++round) {
        const QStringList plain = runChild("plain");
        const QStringList intercepted = runChild("intercepted");
        if (plain.size() != 2 || intercepted.size() != 2) {
            std::fprintf(stderr, "archive_origin_bench: a run failed\n");
            return 1;
        }
        const QStringList plainMem = plain[0].split(' '), mem = intercepted[0].split(' ');
        const QStringList plainTimes = plain[1].split(' '), times = intercepted[1].split(' ');
        // KiB to MiB: "MEM 2048 512" becomes 2.0 for the first page and 0.5 for each further one.
        plainFirst.push_back(plainMem[1].toDouble() / 1024), plainFurther.push_back(plainMem[2].toDouble() / 1024);
        first.push_back(mem[1].toDouble() / 1024), further.push_back(mem[2].toDouble() / 1024);
        bySchemes.push_back(plainTimes[1].toDouble());
        // The order matches runMode's printf: archive entry, path outside the archive, loopback
        // server.
        fromArchive.push_back(times[1].toDouble()), continued.push_back(times[2].toDouble());
        loopback.push_back(times[3].toDouble());
    }
    std::printf("archive pages, memory of the whole process tree (PSS), median of %d alternating runs\n", kChildRounds);
    std::printf("  first archive page, with interception:           %8.1f MiB\n", median(first));
    std::printf("  first archive page, archive schemes (reference): %8.1f MiB\n", median(plainFirst));
    std::printf("  each further page, with interception:            %8.1f MiB\n", median(further));
    std::printf("  each further page, archive schemes (reference): %8.1f MiB\n", median(plainFurther));
    std::printf("  extra per further page:                          %8.1f MiB\n", median(further) - median(plainFurther));
    std::printf("archive pages, %d sequential XMLHttpRequests, per request, medians of %d rounds in each of %d\n"
                "alternating runs\n", kFiles, kRounds, kChildRounds);
    // The ratio compares medians of the children's medians: 600 us against 400 us prints 1.50. The
    // goal is only printed and does not affect the exit code.
    const double entry = median(fromArchive), schemes = median(bySchemes);
    std::printf("  archive entry (fulfilled by the relay):          %8.1f us\n", entry);
    std::printf("  same entry under the archive schemes (reference):%8.1f us   ratio %.2f (goal 1.5)\n", schemes,
                entry / schemes);
    std::printf("  same host, path not in the archive (not paused): %8.1f us\n", median(continued));
    std::printf("  loopback server, no interception:                %8.1f us\n", median(loopback));
    return 0;
}
