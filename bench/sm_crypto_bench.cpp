// Our SM4 and SM3 beside OpenSSL's, measured in the same run. Prints the throughput of each and
// the ratio ours / OpenSSL (above 1 means ours is faster).
#include "smcrypto/sm3.h"
#include "smcrypto/sm4.h"
#include "smcrypto/sm4_text.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

volatile size_t g_sink; // keeps results alive

using Clock = std::chrono::steady_clock;

// Calls per batch so that one batch takes about 5 ms.
size_t batchSize(const std::function<void()> &call)
{
    size_t calls = 1;
    for (;;) {
        const auto start = Clock::now();
        for (size_t i = 0; i < calls; ++i)
            call();
        if (std::chrono::duration<double>(Clock::now() - start).count() > 0.005)
            return calls;
        calls *= 2;
    }
}

double batchSeconds(const std::function<void()> &call, size_t calls)
{
    const auto start = Clock::now();
    for (size_t i = 0; i < calls; ++i)
        call();
    return std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(calls);
}

// Batches of ours and OpenSSL's alternate, so both see the same machine; the fastest batch of
// each counts (on a shared machine, noise only ever adds time).
void report(const char *name, size_t bytes, const std::function<void()> &ours,
            const std::function<void()> &openssl)
{
    const size_t nOurs = batchSize(ours);
    const size_t nRef = batchSize(openssl);
    double tOurs = 1e30, tRef = 1e30;
    for (int i = 0; i < 100; ++i) {
        tOurs = std::min(tOurs, batchSeconds(ours, nOurs));
        tRef = std::min(tRef, batchSeconds(openssl, nRef));
    }
    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("%-26s %9.1f MB/s   OpenSSL %9.1f MB/s   ratio %.2f\n", name, mb / tOurs, mb / tRef,
                tRef / tOurs);
}

std::string opensslSm4EncString(const unsigned char key[16], const std::string &plain)
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    std::vector<unsigned char> cipher(plain.size() + 16);
    int n1 = 0, n2 = 0;
    if (EVP_EncryptInit_ex(ctx, EVP_sm4_ecb(), nullptr, key, nullptr) != 1
        || EVP_EncryptUpdate(ctx, cipher.data(), &n1, reinterpret_cast<const unsigned char *>(plain.data()),
                             static_cast<int>(plain.size())) != 1
        || EVP_EncryptFinal_ex(ctx, cipher.data() + n1, &n2) != 1) {
        std::fprintf(stderr, "OpenSSL SM4 failed\n");
        std::exit(1);
    }
    EVP_CIPHER_CTX_free(ctx);
    const size_t n = static_cast<size_t>(n1 + n2);
    std::string hex(2 * n + 1, '\0');
    size_t written = 0;
    OPENSSL_buf2hexstr_ex(&hex[0], hex.size(), &written, cipher.data(), n, '\0');
    hex.resize(2 * n);
    return hex;
}

} // namespace

int main()
{
    std::mt19937 rng(1);
    unsigned char key[16];
    for (auto &b : key)
        b = static_cast<unsigned char>(rng());

    EVP_CIPHER_CTX *ecb = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ecb, EVP_sm4_ecb(), nullptr, key, nullptr);
    EVP_CIPHER_CTX_set_padding(ecb, 0);
    sm4_context sm4;
    sm4_setkey_enc(&sm4, key);

    std::printf("SM4 and SM3, ours beside OpenSSL %s\n", OpenSSL_version(OPENSSL_VERSION));
    for (size_t size : {size_t(1) << 10, size_t(1) << 20}) {
        const char *label = size == 1024 ? "1 KiB" : "1 MiB";
        std::vector<unsigned char> data(size);
        for (auto &b : data)
            b = static_cast<unsigned char>(rng());
        std::vector<unsigned char> out(size + 16);
        const std::string text(data.begin(), data.end());

        if (SM4EncString(key, text) != opensslSm4EncString(key, text)) {
            std::fprintf(stderr, "SM4EncString differs from OpenSSL\n");
            return 1;
        }

        char name[64];
        std::snprintf(name, sizeof name, "SM4-ECB blocks %s", label);
        report(name, size,
               [&] { sm4_crypt_ecb(&sm4, SM4_ENCRYPT, static_cast<int>(size), data.data(), out.data()); },
               [&] {
                   int n = 0;
                   EVP_EncryptUpdate(ecb, out.data(), &n, data.data(), static_cast<int>(size));
               });

        std::snprintf(name, sizeof name, "SM4EncString %s", label);
        report(name, size, [&] { g_sink = SM4EncString(key, text).size(); },
               [&] { g_sink = opensslSm4EncString(key, text).size(); });

        std::snprintf(name, sizeof name, "SM3 %s", label);
        unsigned char md[32];
        report(name, size, [&] { SM3(data.data(), static_cast<int>(size), md); },
               [&] {
                   unsigned int len = 0;
                   EVP_Digest(data.data(), size, md, &len, EVP_sm3(), nullptr);
               });
    }
    EVP_CIPHER_CTX_free(ecb);
    return 0;
}
