/*
 * Computes a keyed digest and derives key bytes, both by running SM3 through a context in the
 * order init, update, final. tcm_hmac hashes twice, the second time over the first digest, while
 * tcm_kdf hashes z afresh for each 32-byte piece. Both check their arguments before writing, and
 * wipe their local key material and digests before reporting success.
 */
#include "smcrypto/hmac_kdf.h"

#include "smcrypto/crypto_detail.h"
#include "smcrypto/sm3.h"

#include <cstring>

using halvor_crypto_detail::secureWipe;

int tcm_hmac(const unsigned char *text, int text_len, const unsigned char *key, unsigned int key_len,
             unsigned char mac[32])
{
    if (!key || !mac || text_len < 0 || (!text && text_len > 0))
        return -1;

    // The zero fill pads a short key to the block size. A 65-byte key is replaced by its 32-byte
    // digest and 32 zeros, while a 64-byte key is used unchanged.
    unsigned char k[kSm3BlockSize] = {};
    if (key_len > kSm3BlockSize) {
        sm3_context ctx;
        SM3_Init(&ctx);
        SM3_Update(&ctx, key, key_len);
        SM3_Final(k, &ctx);
    } else {
        std::memcpy(k, key, key_len);
    }

    unsigned char pad[kSm3BlockSize];
    unsigned char inner[kSm3DigestSize];
    sm3_context ctx;

    for (int i = 0; i < kSm3BlockSize; ++i)
        pad[i] = k[i] ^ 0x36;
    SM3_Init(&ctx);
    SM3_Update(&ctx, pad, sizeof pad);
    SM3_Update(&ctx, text, static_cast<size_t>(text_len));
    SM3_Final(inner, &ctx);

    // The outer pad starts again from k, not from the inner pad, so k must stay intact until here.
    for (int i = 0; i < kSm3BlockSize; ++i)
        pad[i] = k[i] ^ 0x5c;
    SM3_Init(&ctx);
    SM3_Update(&ctx, pad, sizeof pad);
    SM3_Update(&ctx, inner, sizeof inner);
    SM3_Final(mac, &ctx);

    secureWipe(k, sizeof k);
    secureWipe(pad, sizeof pad);
    secureWipe(inner, sizeof inner);
    return 0;
}

int tcm_kdf(unsigned char *out, int out_len, const unsigned char *z, int z_len)
{
    if (!out || out_len < 0 || z_len < 0 || (!z && z_len > 0))
        return -1;

    unsigned char digest[kSm3DigestSize];
    unsigned char counter[4];
    sm3_context ctx;
    // For 33 bytes, counter 1 supplies 32 and counter 2 the last one. An out_len of 0 skips the
    // loop.
    for (uint32_t ct = 1; out_len > 0; ++ct) {
        counter[0] = static_cast<unsigned char>(ct >> 24);
        counter[1] = static_cast<unsigned char>(ct >> 16);
        counter[2] = static_cast<unsigned char>(ct >> 8);
        counter[3] = static_cast<unsigned char>(ct);
        SM3_Init(&ctx);
        SM3_Update(&ctx, z, static_cast<size_t>(z_len));
        SM3_Update(&ctx, counter, sizeof counter);
        SM3_Final(digest, &ctx);
        const int take = out_len < kSm3DigestSize ? out_len : kSm3DigestSize;
        std::memcpy(out, digest, static_cast<size_t>(take));
        out += take;
        out_len -= take;
    }
    secureWipe(digest, sizeof digest);
    return 0;
}
