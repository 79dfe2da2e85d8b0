/*
 * Encrypts text with SM4 in ECB mode into hex digits, and turns such hex back into text. The
 * overloads taking a string key pass it through keyBytes(), and a null key gives an empty result,
 * as do the other refusals.
 */
#include "apps/ebank/services/crypto/sm4_text.h"

#include "apps/ebank/services/crypto/hex.h"
#include "apps/ebank/services/crypto/secure_wipe.h"
#include "apps/ebank/services/crypto/sm4.h"

#include <climits>
#include <cstring>

using halvor_crypto_detail::secureWipe;

namespace {

constexpr size_t kKeyLength = 16;
constexpr size_t kBlock = 16;

// The pointer leads into the caller's string and is good only while that string lives unchanged.
const unsigned char *keyBytes(const std::string &key)
{
    return key.size() == kKeyLength ? reinterpret_cast<const unsigned char *>(key.data()) : nullptr;
}

} // namespace

std::string SM4EncString(const unsigned char *key, std::string plain)
{
    if (!key)
        return std::string();
    // The cipher functions count in int.
    if (plain.size() > static_cast<size_t>(INT_MAX) - kBlock)
        return std::string();
    // Padding is never left out: 5 bytes get 11 bytes of value 11, and 16 bytes get a whole
    // further block.
    const size_t pad = kBlock - plain.size() % kBlock;
    plain.append(pad, static_cast<char>(pad));

    sm4_context ctx;
    sm4_setkey_enc(&ctx, key);
    unsigned char *buf = reinterpret_cast<unsigned char *>(&plain[0]);
    const int length = static_cast<int>(plain.size());
    sm4_crypt_ecb(&ctx, SM4_ENCRYPT, length, buf, buf);
    secureWipe(&ctx, sizeof ctx);
    // The buffer now holds cipher text only.
    return Bytes2Hex(buf, length);
}

std::string SM4EncString(const std::string &key, std::string plain)
{
    return SM4EncString(keyBytes(key), std::move(plain));
}

std::string SM4DecString(const unsigned char *key, std::string cipherHex)
{
    const size_t hexLength = cipherHex.size();
    // One block is 32 hex digits, so any other multiple cannot be cipher text.
    if (!key || hexLength == 0 || hexLength % (2 * kBlock) != 0
        || hexLength / 2 > static_cast<size_t>(INT_MAX))
        return std::string();

    const size_t length = hexLength / 2;
    std::string plain(length, '\0');
    unsigned char *buf = reinterpret_cast<unsigned char *>(&plain[0]);
    int capacity = static_cast<int>(length);
    Hex2Bytes(std::move(cipherHex), buf, capacity);

    sm4_context ctx;
    sm4_setkey_dec(&ctx, key);
    sm4_crypt_ecb(&ctx, SM4_DECRYPT, static_cast<int>(length), buf, buf);
    secureWipe(&ctx, sizeof ctx);

    const unsigned char pad = buf[length - 1];
    size_t keep = 0;
    // With 16 bytes and a last byte of 11, 5 are kept. Text is also cut at its first NUL, so one
    // holding a NUL comes back shortened.
    if (pad >= 1 && pad <= kBlock) {
        keep = length - pad;
        if (const void *nul = std::memchr(buf, 0, keep))
            keep = static_cast<size_t>(static_cast<const unsigned char *>(nul) - buf);
    }
    // Clear what is cut off (or everything, when rejected) before it leaves with the string.
    secureWipe(buf + keep, length - keep);
    plain.resize(keep);
    return plain;
}

std::string SM4DecString(const std::string &key, std::string cipherHex)
{
    return SM4DecString(keyBytes(key), std::move(cipherHex));
}
