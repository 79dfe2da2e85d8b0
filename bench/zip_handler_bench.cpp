// Reads a 4 MiB entry from a password-protected archive through ZipHandler (decryption,
// inflating and CRC into memory) beside `unzip -p -P` on the same archive, and prints the
// time per read of each and their ratio.
#include "vennic/archive/zip_handler.h"
#include "vennic/archive/zip_test_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kEntrySize = 4 * 1024 * 1024;

double msPerRead(int rounds, const std::function<qint64()> &read)
{
    read();  // warm the page cache
    QElapsedTimer timer;
    timer.start();
    qint64 total = 0;
    for (int i = 0; i < rounds; ++i)
        total += read();
    const double ms = double(timer.nsecsElapsed()) / 1e6 / rounds;
    if (total != qint64(rounds) * kEntrySize)
        std::printf("  warning: read %lld bytes, expected %lld\n", total, qint64(rounds) * kEntrySize);
    return ms;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString archive = dir.filePath("bench.zip");
    if (!vennic::testing::MakeZip(dir.path(), archive, "bench-password",
                                  {{"text.html", vennic::testing::TextBytes(kEntrySize)},
                                   {"noise.bin", vennic::testing::NoiseBytes(kEntrySize)}})) {
        std::fprintf(stderr, "zip_handler_bench: zip failed\n");
        return 1;
    }
    std::printf("4 MiB entry of a ZipCrypto archive, ms per read (lower is better)\n");
    std::printf("%-16s %12s %14s %8s\n", "entry", "ZipHandler", "unzip -p -P", "ratio");
    for (const char *entry : {"text.html", "noise.bin"}) {
        const std::wstring name = QString::fromLatin1(entry).toStdWString();
        const double ours = msPerRead(20, [&] {
            auto handler = vennic::ZipHandler::CreateZipHandler(name, archive.toStdWString(), L"bench-password");
            return handler ? handler->GetSize() : 0;
        });
        const double tool = msPerRead(20, [&] {
            QProcess unzip;
            unzip.start("unzip", {"-p", "-P", "bench-password", archive, entry});
            unzip.waitForFinished(60000);
            return qint64(unzip.readAllStandardOutput().size());
        });
        std::printf("%-16s %12.2f %14.2f %7.2fx\n", entry, ours, tool, ours / tool);
    }
    std::printf("ratio = ZipHandler / unzip (below 1: ZipHandler is faster)\n");
    return 0;
}
