/*
 * Encrypts and decrypts 16-byte SM4 blocks, independently (ECB) or chained (CBC). Key set-up
 * expands the key into 32 round keys, reversed for decryption, and cryptBlocks runs the same
 * rounds in both cases, so the stored order decides the direction. A key set-up must therefore
 * come before any crypt call on a context. ECB and CBC decryption work on four blocks at a time
 * and finish with single ones, while CBC encryption takes one block at a time. The lookup tables
 * are built at compile time from kSbox.
 */
#include "smcrypto/sm4.h"

#include "smcrypto/crypto_detail.h"

#include <array>
#include <cstring>

namespace {

using halvor_crypto_detail::loadBE;
using halvor_crypto_detail::rotl;
using halvor_crypto_detail::storeBE;

constexpr uint8_t kSbox[256] = {
    0xd6, 0x90, 0xe9, 0xfe, 0xcc, 0xe1, 0x3d, 0xb7, 0x16, 0xb6, 0x14, 0xc2, 0x28, 0xfb, 0x2c, 0x05,
    0x2b, 0x67, 0x9a, 0x76, 0x2a, 0xbe, 0x04, 0xc3, 0xaa, 0x44, 0x13, 0x26, 0x49, 0x86, 0x06, 0x99,
    0x9c, 0x42, 0x50, 0xf4, 0x91, 0xef, 0x98, 0x7a, 0x33, 0x54, 0x0b, 0x43, 0xed, 0xcf, 0xac, 0x62,
    0xe4, 0xb3, 0x1c, 0xa9, 0xc9, 0x08, 0xe8, 0x95, 0x80, 0xdf, 0x94, 0xfa, 0x75, 0x8f, 0x3f, 0xa6,
    0x47, 0x07, 0xa7, 0xfc, 0xf3, 0x73, 0x17, 0xba, 0x83, 0x59, 0x3c, 0x19, 0xe6, 0x85, 0x4f, 0xa8,
    0x68, 0x6b, 0x81, 0xb2, 0x71, 0x64, 0xda, 0x8b, 0xf8, 0xeb, 0x0f, 0x4b, 0x70, 0x56, 0x9d, 0x35,
    0x1e, 0x24, 0x0e, 0x5e, 0x63, 0x58, 0xd1, 0xa2, 0x25, 0x22, 0x7c, 0x3b, 0x01, 0x21, 0x78, 0x87,
    0xd4, 0x00, 0x46, 0x57, 0x9f, 0xd3, 0x27, 0x52, 0x4c, 0x36, 0x02, 0xe7, 0xa0, 0xc4, 0xc8, 0x9e,
    0xea, 0xbf, 0x8a, 0xd2, 0x40, 0xc7, 0x38, 0xb5, 0xa3, 0xf7, 0xf2, 0xce, 0xf9, 0x61, 0x15, 0xa1,
    0xe0, 0xae, 0x5d, 0xa4, 0x9b, 0x34, 0x1a, 0x55, 0xad, 0x93, 0x32, 0x30, 0xf5, 0x8c, 0xb1, 0xe3,
    0x1d, 0xf6, 0xe2, 0x2e, 0x82, 0x66, 0xca, 0x60, 0xc0, 0x29, 0x23, 0xab, 0x0d, 0x53, 0x4e, 0x6f,
    0xd5, 0xdb, 0x37, 0x45, 0xde, 0xfd, 0x8e, 0x2f, 0x03, 0xff, 0x6a, 0x72, 0x6d, 0x6c, 0x5b, 0x51,
    0x8d, 0x1b, 0xaf, 0x92, 0xbb, 0xdd, 0xbc, 0x7f, 0x11, 0xd9, 0x5c, 0x41, 0x1f, 0x10, 0x5a, 0xd8,
    0x0a, 0xc1, 0x31, 0x88, 0xa5, 0xcd, 0x7b, 0xbd, 0x2d, 0x74, 0xd0, 0x12, 0xb8, 0xe5, 0xb4, 0xb0,
    0x89, 0x69, 0x97, 0x4a, 0x0c, 0x96, 0x77, 0x7e, 0x65, 0xb9, 0xf1, 0x09, 0xc5, 0x6e, 0xc6, 0x84,
    0x18, 0xf0, 0x7d, 0xec, 0x3a, 0xdc, 0x4d, 0x20, 0x79, 0xee, 0x5f, 0x3e, 0xd7, 0xcb, 0x39, 0x48,
};

// Stops at the first repeated value; 256 entries without a repeat must contain every byte value
// once. Through the static_assert, a typing slip that duplicates an entry breaks the build.
constexpr bool isPermutation(const uint8_t (&box)[256])
{
    bool seen[256] = {};
    for (uint8_t v : box) {
        if (seen[v])
            return false;
        seen[v] = true;
    }
    return true;
}
static_assert(isPermutation(kSbox), "the S-box must be a permutation");

constexpr uint32_t kFK[4] = {0xa3b1bac6, 0x56aa3350, 0x677d9197, 0xb27022dc};

// CK[i] byte j = (4i + j) * 7 mod 256.
constexpr std::array<uint32_t, 32> makeCK()
{
    std::array<uint32_t, 32> ck{};
    for (int i = 0; i < 32; ++i) {
        uint32_t w = 0;
        // For i = 1 the bytes are 28, 35, 42 and 49, giving 0x1c232a31. The mask first matters at
        // 4i + j = 37, where 259 becomes 3.
        for (int j = 0; j < 4; ++j)
            w = (w << 8) | static_cast<uint32_t>(((4 * i + j) * 7) & 0xff);
        ck[i] = w;
    }
    return ck;
}
constexpr std::array<uint32_t, 32> kCK = makeCK();

// The round function's S-box layer and linear transform L folded into four tables, one per
// byte position, so a round costs four loads and XORs.
struct TTables
{
    uint32_t t[4][256];
};

constexpr TTables makeTTables()
{
    TTables tt{};
    for (int b = 0; b < 256; ++b) {
        const uint32_t s = kSbox[b];
        for (int pos = 0; pos < 4; ++pos) {
            // Places the S-box output where its byte stood in the word, pos 0 being the top byte.
            // Rotations and XOR act on each bit separately, so XORing the four table entries gives
            // L of the whole substituted word. roundT must index the tables in this same byte
            // order.
            const uint32_t x = s << (24 - 8 * pos);
            tt.t[pos][b] = x ^ rotl(x, 2) ^ rotl(x, 10) ^ rotl(x, 18) ^ rotl(x, 24);
        }
    }
    return tt;
}
alignas(64) constexpr TTables kT = makeTTables();

inline uint32_t roundT(uint32_t x)
{
    return kT.t[0][x >> 24] ^ kT.t[1][(x >> 16) & 0xff] ^ kT.t[2][(x >> 8) & 0xff] ^ kT.t[3][x & 0xff];
}

// Key schedule transform T': S-box layer, then L'(B) = B ^ (B <<< 13) ^ (B <<< 23).
uint32_t keyT(uint32_t x)
{
    // The S-box is applied directly here because the entries of kT already include L, which
    // differs from L'.
    const uint32_t b = (uint32_t(kSbox[x >> 24]) << 24) | (uint32_t(kSbox[(x >> 16) & 0xff]) << 16)
                       | (uint32_t(kSbox[(x >> 8) & 0xff]) << 8) | uint32_t(kSbox[x & 0xff]);
    return b ^ rotl(b, 13) ^ rotl(b, 23);
}

void expandKey(uint32_t sk[32], const unsigned char key[16])
{
    uint32_t k[4];
    for (int i = 0; i < 4; ++i)
        k[i] = loadBE(key + 4 * i) ^ kFK[i];
    // k holds the latest four words, oldest first. Each new word is both a round key and an input
    // to the next four steps.
    for (int i = 0; i < 32; ++i) {
        const uint32_t next = k[0] ^ keyT(k[1] ^ k[2] ^ k[3] ^ kCK[i]);
        sk[i] = next;
        k[0] = k[1];
        k[1] = k[2];
        k[2] = k[3];
        k[3] = next;
    }
}

// Transforms N independent blocks at once. The 32 rounds of one block form a serial chain, so
// interleaving several blocks keeps the load and XOR units busy; 4 doubles the speed of 1.
template <int N>
inline void cryptBlocks(const uint32_t sk[32], const unsigned char *in, unsigned char *out)
{
    // All N blocks are loaded before any output is written, which lets in and out be the same
    // buffer.
    uint32_t x[N][4];
#pragma GCC unroll 4
    for (int b = 0; b < N; ++b)
        for (int i = 0; i < 4; ++i)
            x[b][i] = loadBE(in + 16 * b + 4 * i);
    for (int r = 0; r < 32; r += 4) {
#pragma GCC unroll 4
        // The words are not shifted after a round; instead the word being replaced moves on. For i
        // = 2, word 2 is updated from words 3, 0 and 1. After four rounds the roles are back in
        // place, so r advances by 4 and sk[r + i] takes the round keys in order.
        for (int i = 0; i < 4; ++i) {
#pragma GCC unroll 4
            for (int b = 0; b < N; ++b)
                x[b][i] ^= roundT(x[b][(i + 1) & 3] ^ x[b][(i + 2) & 3] ^ x[b][(i + 3) & 3] ^ sk[r + i]);
        }
    }
    // The output is the last four words in reverse order.
#pragma GCC unroll 4
    for (int b = 0; b < N; ++b)
        for (int i = 0; i < 4; ++i)
            storeBE(out + 16 * b + 4 * i, x[b][3 - i]);
}

constexpr int kWays = 4;

inline void xor16(unsigned char *dst, const unsigned char *a, const unsigned char *b)
{
    for (int i = 0; i < 16; ++i)
        dst[i] = a[i] ^ b[i];
}

} // namespace

void sm4_setkey_enc(sm4_context *ctx, const unsigned char key[16])
{
    ctx->mode = SM4_ENCRYPT;
    expandKey(ctx->sk, key);
}

void sm4_setkey_dec(sm4_context *ctx, const unsigned char key[16])
{
    ctx->mode = SM4_DECRYPT;
    expandKey(ctx->sk, key);
    // Swaps 16 pairs, from 0 with 31 to 15 with 16. Going on to 32 would swap them all back.
    for (int i = 0; i < 16; ++i) {
        const uint32_t t = ctx->sk[i];
        ctx->sk[i] = ctx->sk[31 - i];
        ctx->sk[31 - i] = t;
    }
}

void sm4_crypt_ecb(const sm4_context *ctx, int /*mode*/, int length, const unsigned char *input,
                   unsigned char *output)
{
    if (length <= 0)
        return;
    size_t blocks = static_cast<size_t>(length) / 16;
    // Seven blocks, for example, take one pass of four and then three single ones.
    for (; blocks >= kWays; blocks -= kWays, input += 16 * kWays, output += 16 * kWays)
        cryptBlocks<kWays>(ctx->sk, input, output);
    for (; blocks; --blocks, input += 16, output += 16)
        cryptBlocks<1>(ctx->sk, input, output);
}

// mode selects only the chaining; the block direction comes from the key set-up, so the two must
// agree.
void sm4_crypt_cbc(const sm4_context *ctx, int mode, int length, unsigned char iv[16],
                   const unsigned char *input, unsigned char *output)
{
    if (length <= 0)
        return;
    size_t blocks = static_cast<size_t>(length) / 16;
    if (mode == SM4_ENCRYPT) {
        unsigned char buf[16];
        // Each block needs the cipher text of the one before it, so blocks cannot be interleaved
        // here.
        for (; blocks; --blocks, input += 16, output += 16) {
            xor16(buf, input, iv);
            cryptBlocks<1>(ctx->sk, buf, output);
            std::memcpy(iv, output, 16);
        }
        // buf still holds the last plain block XORed with its chaining value.
        halvor_crypto_detail::secureWipe(buf, sizeof buf);
        return;
    }
    // Decryption: keep the cipher blocks before their output overwrites them (in-place use).
    unsigned char cipher[16 * kWays];
    unsigned char plain[16 * kWays];
    while (blocks) {
        // n is either 4 or 1, matching the two instantiations of cryptBlocks used below.
        const size_t n = blocks >= kWays ? kWays : 1;
        std::memcpy(cipher, input, 16 * n);
        if (n == kWays)
            cryptBlocks<kWays>(ctx->sk, cipher, plain);
        else
            cryptBlocks<1>(ctx->sk, cipher, plain);
        // The first block of a group is chained to iv, the others to the cipher block before them,
        // taken from the saved copy.
        xor16(output, plain, iv);
        for (size_t i = 1; i < n; ++i)
            xor16(output + 16 * i, plain + 16 * i, cipher + 16 * (i - 1));
        // Must come after the XOR above, which still needs the old iv. For n = 4 this keeps bytes
        // 48 to 63, the last cipher block of the group.
        std::memcpy(iv, cipher + 16 * (n - 1), 16);
        blocks -= n;
        input += 16 * n;
        output += 16 * n;
    }
    halvor_crypto_detail::secureWipe(plain, sizeof plain);
}
