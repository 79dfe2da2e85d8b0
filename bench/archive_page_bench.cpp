// An archive page with 300 sub-resources (100 scripts, 100 style sheets, 100 images) from an
// archive of 3,000 entries, as the client serves it (the engine client with its request
// policy and request interception, so the page keeps its host's address), beside a minimal
// Qt WebEngine program (one QWebEngineView in a QMainWindow) that serves the same files from
// memory through its own QWebEngineUrlSchemeHandler.
//
// Each run is a fresh process of this program that loads a small page first (the engine and
// its renderer started, the client's interception ready) and then times the big page from the
// navigation to its load end. Client and minimal runs alternate; medians are printed with
// their ratio. For where the time goes, the client is also run with archive hosts under the
// archive schemes (no interception: the archive is read the same way, the page has a custom
// origin). Without HALVOR_BENCH_MODE the program is its own driver.
#include "bench/bench_wait.h"
#include "bench/offscreen_engine.h"
#include "vennic/app/archive_schemes.h"
#include "vennic/archive/request_dump_resource_provider.h"
#include "vennic/archive/resource_file_map.h"
#include "vennic/archive/zip_test_fixture.h"
#include "vennic/client/browser_host.h"
#include "vennic/client/client_handler.h"
#include "vennic/client/recording_delegate.h"

#include <QApplication>
#include <QBuffer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::waitFor;

const int kEntries = 3000;
const int kEachKind = 100;
const int kRounds = 9;
const char kPassword[] = "bench-password";
const char kMinimalScheme[] = "bench";

QByteArray scriptBody(int i)
{
    QByteArray body = "window.loaded" + QByteArray::number(i) + " = [";
    for (int n = 0; body.size() < 3000 + 37 * i; ++n)
        body += "'item " + QByteArray::number(n) + " of module " + QByteArray::number(i) + "',\n";
    return body + "];\n";
}

QByteArray styleBody(int i)
{
    QByteArray body;
    for (int n = 0; body.size() < 2000 + 23 * i; ++n)
        body += ".c" + QByteArray::number(i) + "-" + QByteArray::number(n) + " { color: #"
                + QByteArray::number(0x100000 + n * 97 + i, 16) + "; margin: " + QByteArray::number(n % 9) + "px; }\n";
    return body;
}

QByteArray imageBody(int i)
{
    QImage image(24 + i % 16, 24, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + i) & 0xff, (y * 13 + i * 3) & 0xff, (x * y + i) & 0xff));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray pageBody()
{
    QByteArray head, body;
    for (int i = 0; i < kEachKind; ++i) {
        head += "<link rel=\"stylesheet\" href=\"css/s" + QByteArray::number(i) + ".css\">\n";
        body += "<img src=\"img/i" + QByteArray::number(i) + ".png\">\n";
    }
    for (int i = 0; i < kEachKind; ++i)
        body += "<script src=\"js/m" + QByteArray::number(i) + ".js\"></script>\n";
    return "<!DOCTYPE html><html><head><title>big</title>\n" + head + "</head><body>\n" + body + "</body></html>\n";
}

// The archive's files: the two pages, the 300 sub-resources and fillers up to kEntries.
QMap<QString, QByteArray> files()
{
    QMap<QString, QByteArray> files{{"small.html", "<!DOCTYPE html><title>small</title><p>ready</p>"},
                                    {"page.html", pageBody()}};
    for (int i = 0; i < kEachKind; ++i) {
        files.insert(QStringLiteral("js/m%1.js").arg(i), scriptBody(i));
        files.insert(QStringLiteral("css/s%1.css").arg(i), styleBody(i));
        files.insert(QStringLiteral("img/i%1.png").arg(i), imageBody(i));
    }
    for (int i = 0; files.size() < kEntries; ++i)
        files.insert(QStringLiteral("lib/part%1/module%2.js").arg(i % 40).arg(i), scriptBody(i % 500));
    return files;
}

void prepareEngine()
{
    bench::prepareOffscreenEngine("--host-resolver-rules=\"MAP app.test 127.0.0.1, MAP * ~NOTFOUND, EXCLUDE 127.0.0.1\"");
}

// The client's engine path: the archive mapped to its host, pages under http://app.test.
int runClient(int argc, char **argv, const QString &folder, bool intercepted)
{
    prepareEngine();
    vennic::RegisterArchiveSchemes();
    QApplication app(argc, argv);
    vennic::InsertResourceFileMap(L"app.test", QString(folder + "/app.zip").toStdWString(),
                                  QString::fromLatin1(kPassword).toStdWString());
    vennic::SetArchiveInterceptionEnabled(intercepted);

    QWidget host;
    host.resize(1000, 800);
    host.show();
    vennic::testing::RecordingDelegate delegate;
    auto client = std::make_shared<vennic::ClientHandler>(&delegate);
    vennic::WindowInfo info;
    info.parent_view = &host;
    info.bounds = QRect(0, 0, 1000, 800);
    auto browser = vennic::BrowserHost::CreateBrowserSync(info, client, "http://app.test/small.html",
                                                          vennic::BrowserSettings(), nullptr, nullptr);
    if (!waitFor([&] { return delegate.loadEnds > 0; }))
        return 1;
    const int before = delegate.loadEnds;
    QElapsedTimer timer;
    timer.start();
    browser->GetMainFrame()->LoadURL("http://app.test/page.html");
    if (!waitFor([&] { return delegate.loadEnds > before; }))
        return 1;
    const double ms = timer.nsecsElapsed() / 1e6;
    const QString address = browser->GetMainFrame()->GetURL();
    std::printf("T %f\n", ms);
    std::fflush(stdout);
    browser->GetHost()->CloseBrowser(true);
    waitFor([&] { return client->GetBrowserList().empty(); }, 5000);
    client->DetachDelegate();
    return address.endsWith(QLatin1String("/page.html")) ? 0 : 1;
}

// Serves the files from memory, as a program made for nothing else would.
class MemoryScheme : public QWebEngineUrlSchemeHandler {
public:
    explicit MemoryScheme(QMap<QString, QByteArray> files) : m_files(std::move(files)) {}
    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        const QString name = job->requestUrl().path().mid(1);
        const auto found = m_files.constFind(name);
        if (found == m_files.constEnd()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto *buffer = new QBuffer(job);
        buffer->setData(found.value());
        buffer->open(QIODevice::ReadOnly);
        // The same types as the client gives archive entries.
        job->reply(vennic::RequestDumpResourceProvider::ArchiveMimeType(name), buffer);
    }

private:
    QMap<QString, QByteArray> m_files;
};

int runMinimal(int argc, char **argv, const QString &folder)
{
    prepareEngine();
    QWebEngineUrlScheme scheme(kMinimalScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
    QApplication app(argc, argv);

    QMap<QString, QByteArray> files;
    const QString source = folder + "/src-app";
    for (QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        files.insert(file.fileName().mid(source.size() + 1), file.readAll());
    }
    MemoryScheme handler(files);
    QWebEngineProfile::defaultProfile()->installUrlSchemeHandler(kMinimalScheme, &handler);

    QMainWindow window;
    auto *view = new QWebEngineView(&window);
    window.setCentralWidget(view);
    window.resize(1000, 800);
    window.show();
    int loads = 0;
    bool failed = false;
    QObject::connect(view, &QWebEngineView::loadFinished, [&](bool ok) {
        ++loads;
        failed = failed || !ok;
    });
    view->load(QUrl("bench://app/small.html"));
    if (!waitFor([&] { return loads > 0; }))
        return 1;
    QElapsedTimer timer;
    timer.start();
    view->load(QUrl("bench://app/page.html"));
    if (!waitFor([&] { return loads > 1; }) || failed)
        return 1;
    std::printf("T %f\n", timer.nsecsElapsed() / 1e6);
    std::fflush(stdout);
    return 0;
}

// The timed milliseconds of one run in a fresh process, or a negative number.
double runChild(const char *mode, const QString &folder)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HALVOR_BENCH_MODE"), QString::fromLatin1(mode));
    env.insert(QStringLiteral("HALVOR_BENCH_FOLDER"), folder);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return -1;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n'))
        if (line.startsWith("T "))
            return line.mid(2).toDouble();
    return -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = qgetenv("HALVOR_BENCH_MODE");
    const QString folder = QString::fromLocal8Bit(qgetenv("HALVOR_BENCH_FOLDER"));
    if (mode == "client" || mode == "client-schemes")
        return runClient(argc, argv, folder, mode == "client");
    if (mode == "minimal")
        return runMinimal(argc, argv, folder);

    QCoreApplication driver(argc, argv);
    QTemporaryDir dir;
    if (!vennic::testing::MakeZip(dir.path(), dir.filePath("app.zip"), kPassword, files())) {
        std::fprintf(stderr, "archive_page_bench: the archive could not be made\n");
        return 1;
    }
    std::vector<double> client, minimal, schemes;
    for (int round = 0; round < kRounds; ++round) {
        const double c = runChild("client", dir.path());
        const double m = runChild("minimal", dir.path());
        const double s = runChild("client-schemes", dir.path());
        if (c < 0 || m < 0 || s < 0) {
            std::fprintf(stderr, "archive_page_bench: a run failed\n");
            return 1;
        }
        client.push_back(c);
        minimal.push_back(m);
        schemes.push_back(s);
    }
    const double c = median(client), m = median(minimal), s = median(schemes);
    std::printf("archive page with %d sub-resources from an archive of %d entries, navigation to load end,\n"
                "median of %d alternating runs\n", 3 * kEachKind, kEntries, kRounds);
    std::printf("  client (archive, request interception):        %8.1f ms\n", c);
    std::printf("  minimal program (memory, own scheme handler):  %8.1f ms\n", m);
    std::printf("  ratio:                                         %8.2f (goal 1.3)\n", c / m);
    std::printf("  client under the archive schemes (no interception, custom origin): %8.1f ms, ratio %.2f\n", s,
                s / m);
    return 0;
}
