// OpenSSL as the independent reference of the crypto tests, and the small functions they share.
#pragma once

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace crypto_test {

using Bytes = std::vector<unsigned char>;

// Draws from the caller's generator and advances it, so a fixed seed repeats the same data only
// while the order of calls stays the same.
inline Bytes randomBytes(std::mt19937 &rng, size_t n)
{
    // The distribution works on int because the standard does not allow character types for it.
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes b(n);
    for (auto &c : b)
        c = static_cast<unsigned char>(byte(rng));
    return b;
}

// Takes two digits at a time and drops an odd last one: "ABC" gives the single byte 0xAB. A pair
// that starts with no hex digit makes std::stoi throw, unlike Hex2Bytes, which reads it as 0.
inline Bytes fromHex(const std::string &hex)
{
    Bytes b;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        b.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return b;
}

inline std::string toHex(const unsigned char *p, size_t n)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

inline std::string toHex(const Bytes &b)
{
    return toHex(b.data(), b.size());
}

// SM4-ECB or SM4-CBC through EVP; `pad` selects PKCS#7.
inline Bytes opensslSm4(bool cbc, bool encrypt, bool pad, const unsigned char key[16],
                        const unsigned char *iv, const Bytes &in)
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    // PKCS#7 adds 1 to 16 bytes, and a full block when the input already fills its blocks: 16
    // bytes encrypt to 32.
    Bytes out(in.size() + 16);
    int n1 = 0, n2 = 0;
    // The chain stops at the first failing call. Padding is set after the cipher is chosen and
    // before any data, and the final call appends behind the n1 bytes already written. Without
    // padding it fails unless the input is a multiple of 16 bytes.
    const bool ok = EVP_CipherInit_ex(ctx, cbc ? EVP_sm4_cbc() : EVP_sm4_ecb(), nullptr, key, iv,
                                      encrypt ? 1 : 0) == 1
                    && EVP_CIPHER_CTX_set_padding(ctx, pad ? 1 : 0) == 1
                    && EVP_CipherUpdate(ctx, out.data(), &n1, in.data(), static_cast<int>(in.size())) == 1
                    && EVP_CipherFinal_ex(ctx, out.data() + n1, &n2) == 1;
    // Freed before the throw below, so a failure does not leak the context.
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        throw std::runtime_error("OpenSSL SM4 failed");
    out.resize(static_cast<size_t>(n1 + n2));
    return out;
}

inline Bytes opensslSm3(const unsigned char *data, size_t n)
{
    Bytes md(32);
    unsigned int len = 0;
    if (EVP_Digest(data, n, md.data(), &len, EVP_sm3(), nullptr) != 1 || len != 32)
        throw std::runtime_error("OpenSSL SM3 failed");
    return md;
}

inline Bytes opensslSm3(const Bytes &b)
{
    return opensslSm3(b.data(), b.size());
}

inline Bytes opensslHmacSm3(const Bytes &key, const Bytes &text)
{
    Bytes mac(32);
    size_t len = 0;
    // An empty vector may return a null data(). Pointing at this byte with a length of 0 gives
    // OpenSSL a valid address for an empty key or text.
    static const unsigned char empty = 0;
    if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SM3", nullptr, key.empty() ? &empty : key.data(),
                   key.size(), text.empty() ? &empty : text.data(), text.size(), mac.data(),
                   mac.size(), &len)
        || len != 32)
        throw std::runtime_error("OpenSSL HMAC-SM3 failed");
    return mac;
}

// ANSI X9.63 KDF with SM3 and no shared info: the KDF of GB/T 32918.
inline Bytes opensslX963Sm3(const Bytes &z, size_t outLen)
{
    EVP_KDF *kdf = EVP_KDF_fetch(nullptr, "X963KDF", nullptr);
    EVP_KDF_CTX *ctx = kdf ? EVP_KDF_CTX_new(kdf) : nullptr;
    // The parameter constructor takes a non-const char pointer, so the name sits in a writable
    // array. A length of 0 makes OpenSSL measure the string itself.
    char digest[] = "SM3";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<unsigned char *>(z.data()),
                                          z.size()),
        OSSL_PARAM_construct_end(),
    };
    Bytes out(outLen);
    // A failed fetch leaves ctx null and skips the derivation. Both free calls accept null, so
    // success and failure share one cleanup path.
    const bool ok = ctx && EVP_KDF_derive(ctx, out.data(), out.size(), params) == 1;
    EVP_KDF_CTX_free(ctx);
    EVP_KDF_free(kdf);
    if (!ok)
        throw std::runtime_error("OpenSSL X963KDF failed");
    return out;
}

} // namespace crypto_test
