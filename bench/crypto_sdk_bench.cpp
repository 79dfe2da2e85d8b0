// "zqenEncryptByAppKey" of 64 KiB through the dispatcher and the stand-in crypto SDK library
// (UTF-8 conversion, SM4-CBC, HMAC-SM3, hex packet, reply array), beside OpenSSL's SM4-CBC of
// the same 64 KiB in the same run. Rounds of each alternate; the medians per call are printed
// with their ratio (dispatcher time / OpenSSL time). The library call alone is printed too, so
// the share of the dispatcher's argument and reply handling shows.
#include "apps/ebank/bridge/gmelibraryloader.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"
#include "apps/ebank/services/config/buildsettings.h"
#include "apps/ebank/services/config/config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>
#include <vector>

namespace {

constexpr int kDataSize = 64 * 1024;
constexpr int kCallsPerRound = 20;
constexpr int kRounds = 31;

using Clock = std::chrono::steady_clock;

// Microseconds per call of one round.
double roundMicroseconds(const std::function<void()> &call)
{
    const auto start = Clock::now();
    for (int i = 0; i < kCallsPerRound; ++i)
        call();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kCallsPerRound;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

[[noreturn]] void quit(const char *message)
{
    std::fprintf(stderr, "crypto_sdk_bench: %s\n", message);
    std::exit(1);
}

}  // namespace

int main(int argc, char **argv)
{
    // A user of its own: the shipped settings, the shipped default browser configuration.
    QTemporaryDir home;
    if (!home.isValid())
        quit("no temporary folder");
    qputenv("HOME", QFile::encodeName(home.path()));
    const QString appDir = QStringLiteral(HALVOR_APP_DIR);
    qputenv("HALVOR_SETTINGS", QFile::encodeName(appDir + QStringLiteral("/halvor.ini")));
    QCoreApplication app(argc, argv);
    Config::GetInstance()->init();
    QDir().mkpath(QFileInfo(Config::GetBrowserConfigFilePath()).absolutePath());
    if (!QFile::copy(appDir + QStringLiteral("/BrowserConfig.json"), Config::GetBrowserConfigFilePath()))
        quit("cannot copy the default browser configuration");
    GMELibraryLoader::m_lib.setFileName(appDir + QStringLiteral("/libGM-Dyld-mac.so"));
    if (!GMELibraryLoader::initialize())
        quit("cannot load the crypto SDK library");

    receivedSyncMsg dispatcher(nullptr, nullptr);
    std::wstring reply;
    dispatcher.OnProcessMessageReceived("zqInitEnv", {BuildSettings::instance().defaultSdkAppId()}, true, reply);
    if (reply != L"[\n    0\n]\n")
        quit("zqInitEnv failed");
    dispatcher.OnProcessMessageReceived("zqSetAppKey", {}, true, reply);
    if (reply != L"[\n    0\n]\n")
        quit("zqSetAppKey failed");

    // Page data: 64 KiB of text.
    std::mt19937 rng(4118);
    QByteArray bytes(kDataSize, '\0');
    for (char &c : bytes)
        c = static_cast<char>('a' + rng() % 26);
    const QList<QVariant> args{QString::fromLatin1(bytes)};

    unsigned char key[16], iv[16];
    for (auto &b : key)
        b = static_cast<unsigned char>(rng());
    for (auto &b : iv)
        b = static_cast<unsigned char>(rng());
    std::vector<unsigned char> cipher(kDataSize + 16);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();

    auto ours = [&] {
        dispatcher.OnProcessMessageReceived("zqenEncryptByAppKey", args, true, reply);
        if (reply.size() < 2 * kDataSize)
            quit("zqenEncryptByAppKey failed");
    };
    auto library = [&] {
        SdkOutData out = {nullptr, 0};
        if (GMELibraryLoader::sse_gme2_business_key_enc(BuildSettings::instance().defaultSdkBusinessId().toUtf8().constData(),
                                                        "001", bytes.constData(), kDataSize, 0, &out) != 0)
            quit("sse_gme2_business_key_enc failed");
        GMELibraryLoader::sse_out_data_st_cleanup(&out);
    };
    auto openssl = [&] {
        int n1 = 0, n2 = 0;
        if (EVP_EncryptInit_ex(ctx, EVP_sm4_cbc(), nullptr, key, iv) != 1
            || EVP_EncryptUpdate(ctx, cipher.data(), &n1, reinterpret_cast<const unsigned char *>(bytes.constData()),
                                 kDataSize) != 1
            || EVP_EncryptFinal_ex(ctx, cipher.data() + n1, &n2) != 1)
            quit("OpenSSL SM4 failed");
    };

    // The commands' console lines would flood the figures.
    std::ostringstream discarded;
    std::streambuf *console = std::cout.rdbuf(discarded.rdbuf());
    std::vector<double> tOurs, tLibrary, tOpenssl;
    for (int round = 0; round < kRounds; ++round) {
        tOurs.push_back(roundMicroseconds(ours));
        tLibrary.push_back(roundMicroseconds(library));
        tOpenssl.push_back(roundMicroseconds(openssl));
        discarded.str(std::string());
    }
    std::cout.rdbuf(console);
    EVP_CIPHER_CTX_free(ctx);

    const double mOurs = median(tOurs), mLibrary = median(tLibrary), mOpenssl = median(tOpenssl);
    std::printf("zqenEncryptByAppKey, 64 KiB, through the dispatcher and the stand-in library, beside OpenSSL %s\n",
                OpenSSL_version(OPENSSL_VERSION));
    std::printf("%-40s %9.1f us/call %8.1f MB/s\n", "zqenEncryptByAppKey (dispatcher)", mOurs, kDataSize / mOurs);
    std::printf("%-40s %9.1f us/call %8.1f MB/s\n", "  of which the library call", mLibrary, kDataSize / mLibrary);
    std::printf("%-40s %9.1f us/call %8.1f MB/s\n", "OpenSSL SM4-CBC", mOpenssl, kDataSize / mOpenssl);
    std::printf("ratio dispatcher / OpenSSL: %.2f\n", mOurs / mOpenssl);
    return 0;
}
