#include "smcrypto/sm4_text.h"

#include "smcrypto/crypto_detail.h"
#include "smcrypto/sm4.h"

#include <climits>
#include <cstring>

using halvor_crypto_detail::readHex;
using halvor_crypto_detail::secureWipe;
using halvor_crypto_detail::writeHex;

namespace {

constexpr size_t kKeyLength = 16;
constexpr size_t kBlock = 16;
// Cipher text is made in pieces of this size and written as hex straight into the result, so a
// call allocates the result only.
constexpr size_t kChunk = 4096;

const unsigned char *keyBytes(const std::string &key)
{
    return key.size() == kKeyLength ? reinterpret_cast<const unsigned char *>(key.data()) : nullptr;
}

} // namespace

std::string SM4EncString(const unsigned char *key, const std::string &plain)
{
    const size_t n = plain.size();
    // The result is 2 * (n + padding) characters.
    if (!key || n > (static_cast<size_t>(-1) >> 2) - kBlock)
        return std::string();
    const size_t pad = kBlock - n % kBlock;
    const size_t whole = n - n % kBlock;

    sm4_context ctx;
    sm4_setkey_enc(&ctx, key);
    std::string hex(2 * (n + pad), '\0');
    char *out = &hex[0];
    const unsigned char *in = reinterpret_cast<const unsigned char *>(plain.data());
    unsigned char cipher[kChunk];
    for (size_t done = 0; done < whole;) {
        const size_t piece = whole - done < kChunk ? whole - done : kChunk;
        sm4_crypt_ecb(&ctx, SM4_ENCRYPT, static_cast<int>(piece), in + done, cipher);
        writeHex(cipher, piece, out + 2 * done);
        done += piece;
    }
    // Last block: the remaining bytes, then PKCS#7 padding of `pad` bytes of value pad.
    unsigned char last[kBlock];
    std::memcpy(last, in + whole, n - whole);
    std::memset(last + (n - whole), static_cast<int>(pad), pad);
    sm4_crypt_ecb(&ctx, SM4_ENCRYPT, kBlock, last, last);
    writeHex(last, kBlock, out + 2 * whole);

    secureWipe(&ctx, sizeof ctx);
    return hex;
}

std::string SM4EncString(const std::string &key, const std::string &plain)
{
    return SM4EncString(keyBytes(key), plain);
}

std::string SM4DecString(const unsigned char *key, const std::string &cipherHex)
{
    const size_t hexLength = cipherHex.size();
    if (!key || hexLength == 0 || hexLength % (2 * kBlock) != 0)
        return std::string();

    const size_t length = hexLength / 2;
    std::string plain(length, '\0');
    unsigned char *buf = reinterpret_cast<unsigned char *>(&plain[0]);
    readHex(cipherHex.data(), length, buf);

    sm4_context ctx;
    sm4_setkey_dec(&ctx, key);
    // The block function counts in int; large texts go in pieces.
    for (size_t done = 0; done < length;) {
        const size_t piece = length - done < (1u << 30) ? length - done : (1u << 30);
        sm4_crypt_ecb(&ctx, SM4_DECRYPT, static_cast<int>(piece), buf + done, buf + done);
        done += piece;
    }
    secureWipe(&ctx, sizeof ctx);

    // Only the last byte is examined; the padding bytes before it are not compared with it.
    const unsigned char pad = buf[length - 1];
    size_t keep = 0;
    if (pad >= 1 && pad <= kBlock) {
        keep = length - pad;
        if (const void *nul = std::memchr(buf, 0, keep))
            keep = static_cast<size_t>(static_cast<const unsigned char *>(nul) - buf);
    }
    // Clear what is cut off (everything, when rejected) before the string gives the memory back.
    secureWipe(buf + keep, length - keep);
    plain.resize(keep);
    return plain;
}

std::string SM4DecString(const std::string &key, const std::string &cipherHex)
{
    return SM4DecString(keyBytes(key), cipherHex);
}
