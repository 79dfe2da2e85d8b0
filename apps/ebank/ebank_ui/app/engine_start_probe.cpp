// Test fixture: starts the engine exactly as the client's entry does (same settings, same
// switches, every engine role served by this executable), loads one page and prints what
// the page saw and which executables the engine's processes run, as one JSON line.
// It stands in for the client's first page until the application context exists.
#include "apps/ebank/ebank_ui/app/engine_settings.h"
#include "vennic/app/browser_manager.h"
#include "vennic/app/init_cef.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebEnginePage>

#include <functional>
#include <iostream>
#include <unistd.h>

namespace {

QString exeOf(const QString &pid)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/") + pid + QStringLiteral("/exe"));
}

// Every process below pid, from /proc/<pid>/stat's parent field.
QJsonArray descendants(qint64 root)
{
    QMap<qint64, QList<qint64>> children;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const int close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() > 1)
            children[fields[1].toLongLong()].append(pid);
    }
    QJsonArray out;
    QList<qint64> queue{root};
    while (!queue.isEmpty()) {
        for (qint64 child : children.value(queue.takeFirst())) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(child));
            cmdline.open(QIODevice::ReadOnly);
            QJsonArray args;
            for (const QByteArray &arg : cmdline.readAll().split('\0'))
                args.append(QString::fromLocal8Bit(arg));
            out.append(QJsonObject{{"pid", child}, {"exe", exeOf(QString::number(child))}, {"args", args}});
            queue.append(child);
        }
    }
    return out;
}

// Calls done with the processes below this one once they have settled: two looks in a row
// find the same processes with the same command lines. A process just forked carries its
// parent's command line until it runs its own program. Gives up waiting after 50 looks.
void whenProcessesSettle(std::function<void(const QJsonArray &)> done, const QJsonArray &last = {}, int looks = 0)
{
    const QJsonArray now = descendants(::getpid());
    if ((looks > 0 && now == last) || looks >= 50) {
        done(now);
        return;
    }
    QTimer::singleShot(100, [done, now, looks] { whenProcessesSettle(done, now, looks + 1); });
}

}  // namespace

int main(int argc, char **argv)
{
    vennic::CefSettings settings;
    ebank_ui::FillEngineSettings(settings, QDir::homePath().toStdString());
    ebank_ui::ConfigureEngineSwitches();
    const int subProcessExit = vennic::InitCef(argc, argv, settings);
    if (subProcessExit >= 0)
        return subProcessExit;

    int result = 2;
    {
        QApplication application(argc, argv);
        const QUrl url(QString::fromLocal8Bit(qgetenv("HALVOR_PROBE_URL")));
        auto *page = new QWebEnginePage(vennic::BrowserManager::Get()->GetRequestContext());
        QObject::connect(page, &QWebEnginePage::loadFinished, [&](bool ok) {
            page->runJavaScript("JSON.stringify({ua: navigator.userAgent, language: navigator.language,"
                                " languages: navigator.languages})",
                                [&, ok](const QVariant &seen) {
                                    QJsonObject line = QJsonDocument::fromJson(seen.toString().toUtf8()).object();
                                    line["loaded"] = ok;
                                    line["self"] = exeOf(QStringLiteral("self"));
                                    whenProcessesSettle([&, ok, line](const QJsonArray &processes) mutable {
                                        line["processes"] = processes;
                                        std::cout << QJsonDocument(line).toJson(QJsonDocument::Compact).toStdString()
                                                  << std::endl;
                                        result = ok ? 0 : 3;
                                        application.quit();
                                    });
                                });
        });
        QTimer::singleShot(60000, &application, [&] {
            std::cout << "{\"error\":\"timeout\"}" << std::endl;
            application.quit();
        });
        page->load(url);
        application.exec();
        delete page;
        vennic::BrowserManager::DeleteProfiles();
    }
    return result;
}
