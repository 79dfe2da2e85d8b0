// The engine started as the client starts it: its sub-processes run the same executable and
// a page sees the client's user agent and language. The page comes from a loopback server.
#include "apps/ebank/ebank_ui/app/engine_settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Answers every request with a small page and keeps the header block of each.
class PageServer : public QObject {
public:
    PageServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    QByteArray &buffer = m_buffers[socket];
                    buffer += socket->readAll();
                    if (!buffer.contains("\r\n\r\n"))
                        return;
                    requests.append(buffer.left(buffer.indexOf("\r\n\r\n")));
                    const QByteArray body = "<html><head><title>probe</title></head><body>probe</body></html>";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return QString("http://127.0.0.1:%1/first.html").arg(m_server.serverPort()); }
    // The value of header name in the request for path.
    QString header(const QByteArray &path, const QByteArray &name) const
    {
        for (const QByteArray &request : requests) {
            const QList<QByteArray> lines = request.split('\n');
            if (lines.isEmpty() || !lines[0].startsWith("GET " + path + " "))
                continue;
            for (const QByteArray &line : lines) {
                const int colon = line.indexOf(':');
                if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                    return QString::fromUtf8(line.mid(colon + 1).trimmed());
            }
        }
        return QString();
    }

    QList<QByteArray> requests;

private:
    QTcpServer m_server;
    QMap<QTcpSocket *, QByteArray> m_buffers;
};

}  // namespace

TEST(EngineStartTest, SubProcessesRunTheClientAndPagesSeeItsSettings)
{
    PageServer server;
    QTemporaryDir home;
    QDir().mkpath(home.path() + "/run");
    ::chmod(QFile::encodeName(home.path() + "/run").constData(), 0700);

    const QString probe = QCoreApplication::applicationDirPath() + "/engine_start_probe";
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", home.path() + "/run");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_QUICK_BACKEND", "software");
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    env.insert("QTWEBENGINE_CHROMIUM_FLAGS",
               "--host-resolver-rules=\"MAP * ~NOTFOUND, EXCLUDE 127.0.0.1\" --disable-gpu");
    env.remove("QTWEBENGINEPROCESS_PATH");
    env.insert("HALVOR_PROBE_URL", server.url());
    process.setProcessEnvironment(env);
    process.start(probe, QStringList());
    ASSERT_TRUE(process.waitForStarted());

    // The server answers on this thread's event loop while the probe runs.
    QElapsedTimer timer;
    timer.start();
    while (process.state() != QProcess::NotRunning && timer.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    ASSERT_EQ(process.state(), QProcess::NotRunning) << "probe did not finish";
    const QByteArray out = process.readAllStandardOutput();
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << process.readAllStandardError().toStdString();
    EXPECT_EQ(process.exitCode(), 0) << out.toStdString();

    const QJsonObject seen = QJsonDocument::fromJson(out.trimmed().split('\n').last()).object();
    ASSERT_FALSE(seen.isEmpty()) << out.toStdString();
    EXPECT_TRUE(seen["loaded"].toBool());

    // The page and the server see the client's settings.
    EXPECT_EQ(seen["ua"].toString(), QString::fromLatin1(ebank_ui::kUserAgent));
    EXPECT_EQ(seen["language"].toString(), "zh-CN");
    EXPECT_EQ(seen["languages"].toArray().first().toString(), "zh-CN");
    EXPECT_EQ(server.header("/first.html", "User-Agent"), QString::fromLatin1(ebank_ui::kUserAgent));
    EXPECT_TRUE(server.header("/first.html", "Accept-Language").startsWith("zh-CN"))
        << server.header("/first.html", "Accept-Language").toStdString();

    // Every engine process (zygote, renderer, utility ...) is the probe itself.
    const QString self = seen["self"].toString();
    EXPECT_EQ(QFileInfo(self).canonicalFilePath(), QFileInfo(probe).canonicalFilePath());
    const QJsonArray processes = seen["processes"].toArray();
    EXPECT_GE(processes.size(), 2);
    for (const QJsonValue &p : processes) {
        EXPECT_EQ(p.toObject()["exe"].toString(), self) << p.toObject()["pid"].toInt();
        // The engine's language and log level reached its sub-processes (the zygote and the
        // renderers it forks keep its command line).
        const QJsonArray args = p.toObject()["args"].toArray();
        EXPECT_TRUE(args.contains("--lang=zh-CN")) << out.toStdString();
        EXPECT_TRUE(args.contains("--log-level=3")) << out.toStdString();
        // The archive schemes were registered before the engine started.
        bool schemes = false;
        for (const QJsonValue &arg : args) {
            const QString a = arg.toString();
            schemes = schemes || (a.startsWith("--webengine-schemes=") && a.contains("hvzip:") && a.contains("hvzips:"));
        }
        EXPECT_TRUE(schemes) << out.toStdString();
    }

    // The engine keeps its data in the client's cache folder.
    EXPECT_TRUE(QFileInfo(home.path() + "/.cache/halvor/DorvanClient").isDir());
}
