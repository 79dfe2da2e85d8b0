// One page call of the per-host store: a set (read, decrypt, parse, rebuild, encrypt, rewrite
// the whole file) and a get (read, decrypt, parse), for stores of 10, 100 and 1,000 keys,
// beside plainly reading and rewriting a file of the same size. Prints ms per call and the
// ratio (lower is better): what each call costs as a store grows.
#include "apps/ebank/ebank_ui/receivedsyncmsg/hoststore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

const std::string kBenchKey = "BenchStoreKey016";

double msPerCall(int rounds, const std::function<void(int)> &call)
{
    call(0);  // warm the page cache
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        call(i);
    return double(timer.nsecsElapsed()) / 1e6 / rounds;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString value = QStringLiteral("银行客户端的存储值-") + QString(48, QLatin1Char('v'));
    std::printf("per-host store, ms per call (lower is better)\n");
    std::printf("%6s %10s %8s %8s %12s %8s\n", "keys", "file", "set", "get", "plain r+w", "ratio");
    for (const int keys : {10, 100, 1000}) {
        const QString path = dir.filePath(QStringLiteral("local_%1.json").arg(keys));
        for (int i = 0; i < keys; ++i)
            StoreConfigByFile(path, QStringLiteral("key%1").arg(i), value, kBenchKey);
        const double set = msPerCall(50, [&](int i) {
            StoreConfigByFile(path, QStringLiteral("key7"), value + QString::number(i % 10), kBenchKey);
        });
        const double get = msPerCall(200, [&](int) { GetConfigByFile(path, QStringLiteral("key7"), kBenchKey); });
        const double plain = msPerCall(50, [&](int) {
            QFile in(path);
            in.open(QIODevice::ReadOnly);
            const QByteArray bytes = in.readAll();
            QSaveFile out(dir.filePath(QStringLiteral("plain.json")));
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
            out.commit();
        });
        std::printf("%6d %9lldK %8.3f %8.3f %12.3f %7.1fx\n", keys, QFile(path).size() / 1024, set, get, plain,
                    set / plain);
    }
    return 0;
}
