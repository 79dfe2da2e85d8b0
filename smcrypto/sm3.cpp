/*
 * Computes SM3 digests of data given in one call or in pieces. Message bytes go through absorb,
 * which counts them, tops up a partly filled buffer and hands whole 64-byte blocks to compress;
 * finish sends the padding and length down the same path and writes out the state. A context must
 * be started before data is added, and started again after it is finished. The SM3_ and tcm_sch_
 * functions share these steps but differ in how they report bad pointers and whether they clear
 * the context.
 */
#include "smcrypto/sm3.h"

#include "smcrypto/crypto_detail.h"

#include <array>
#include <cstring>

namespace {

using halvor_crypto_detail::loadBE;
using halvor_crypto_detail::rotl;
using halvor_crypto_detail::storeBE;

constexpr uint32_t kIV[8] = {0x7380166f, 0x4914b2b9, 0x172442d7, 0xda8a0600,
                             0xa96f30bc, 0x163138aa, 0xe38dee4d, 0xb0fb0e4e};

// T_j rotated left by j mod 32, as each round adds it.
constexpr std::array<uint32_t, 64> makeK()
{
    // Entry 1, for example, is 0x79cc4519 turned left by one bit, 0xf3988a32. The base constant
    // changes at j = 16, the same round where compress moves from FF0 and GG0 to FF1 and GG1.
    std::array<uint32_t, 64> k{};
    for (int j = 0; j < 64; ++j)
        k[j] = rotl(j < 16 ? 0x79cc4519u : 0x7a879d8au, j);
    return k;
}
constexpr std::array<uint32_t, 64> kK = makeK();

inline uint32_t P0(uint32_t x)
{
    return x ^ rotl(x, 9) ^ rotl(x, 17);
}

inline uint32_t P1(uint32_t x)
{
    return x ^ rotl(x, 15) ^ rotl(x, 23);
}

// Needs j >= 16 and final values in the sixteen words before it, since it reads back to w[j - 16].
inline uint32_t expand(const uint32_t *w, int j)
{
    return P1(w[j - 16] ^ w[j - 9] ^ rotl(w[j - 3], 15)) ^ rotl(w[j - 13], 7) ^ w[j - 6];
}

#define FF0(x, y, z) ((x) ^ (y) ^ (z))
#define GG0(x, y, z) ((x) ^ (y) ^ (z))
// Majority: a result bit is set when at least two of the three input bits are.
#define FF1(x, y, z) (((x) & (y)) | (((x) | (y)) & (z)))
// Choice: where a bit of x is 1 the bit of y is taken, elsewhere that of z, because (y ^ z) ^ z is
// y.
#define GG1(x, y, z) ((((y) ^ (z)) & (x)) ^ (z))

// One round without moving registers: the caller rotates the roles of the eight words.
// D receives the new A and H the new E; B and F are rotated in place.
// W[j + 4] is expanded just before round j needs it: scalar and interleaved with the rounds,
// which runs faster than a separate expansion loop that the compiler vectorises badly.
#define SM3_ROUND(A, B, C, D, E, F, G, H, j, FF, GG)              \
    do {                                                          \
        if ((j) + 4 >= 16)                                        \
            w[(j) + 4] = expand(w, (j) + 4);                      \
        const uint32_t a12 = rotl(A, 12);                         \
        const uint32_t ss1 = rotl(a12 + E + kK[j], 7);            \
        const uint32_t tt1 = FF(A, B, C) + D + (ss1 ^ a12) + (w[j] ^ w[(j) + 4]); \
        const uint32_t tt2 = GG(E, F, G) + H + ss1 + w[j];        \
        B = rotl(B, 9);                                           \
        D = tt1;                                                  \
        F = rotl(F, 19);                                          \
        H = P0(tt2);                                              \
    } while (0)

// After a round d holds the new A and h the new E, so the next round passes those two first in
// their halves. Four such shifts restore the starting order, which lets each group begin with a to
// h and lets compress fold the words back by name.
#define SM3_ROUNDS4(j, FF, GG)                                    \
    SM3_ROUND(a, b, c, d, e, f, g, h, (j) + 0, FF, GG);           \
    SM3_ROUND(d, a, b, c, h, e, f, g, (j) + 1, FF, GG);           \
    SM3_ROUND(c, d, a, b, g, h, e, f, (j) + 2, FF, GG);           \
    SM3_ROUND(b, c, d, a, f, g, h, e, (j) + 3, FF, GG)

// Compresses `blocks` consecutive 64-byte blocks into the chaining value.
void compress(uint32_t state[8], const unsigned char *data, size_t blocks)
{
    // Round j reads w[j + 4], so the last round, j = 63, needs index 67.
    uint32_t w[68];
    for (; blocks; --blocks, data += 64) {
        for (int j = 0; j < 16; ++j)
            w[j] = loadBE(data + 4 * j);

        uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        uint32_t e = state[4], f = state[5], g = state[6], h = state[7];

        SM3_ROUNDS4(0, FF0, GG0);
        SM3_ROUNDS4(4, FF0, GG0);
        SM3_ROUNDS4(8, FF0, GG0);
        SM3_ROUNDS4(12, FF0, GG0);
        SM3_ROUNDS4(16, FF1, GG1);
        SM3_ROUNDS4(20, FF1, GG1);
        SM3_ROUNDS4(24, FF1, GG1);
        SM3_ROUNDS4(28, FF1, GG1);
        SM3_ROUNDS4(32, FF1, GG1);
        SM3_ROUNDS4(36, FF1, GG1);
        SM3_ROUNDS4(40, FF1, GG1);
        SM3_ROUNDS4(44, FF1, GG1);
        SM3_ROUNDS4(48, FF1, GG1);
        SM3_ROUNDS4(52, FF1, GG1);
        SM3_ROUNDS4(56, FF1, GG1);
        SM3_ROUNDS4(60, FF1, GG1);

        state[0] ^= a;
        state[1] ^= b;
        state[2] ^= c;
        state[3] ^= d;
        state[4] ^= e;
        state[5] ^= f;
        state[6] ^= g;
        state[7] ^= h;
    }
}

// Between calls the buffer holds total[0] mod 64 valid bytes. With 60 buffered and 200 arriving, 4
// complete the buffer, 192 are compressed straight from data and the last 4 are stored.
void absorb(sm3_context *ctx, const unsigned char *data, size_t length)
{
    // Both values must be read before the count is raised: fill locates the free buffer space, and
    // low reveals a wrap of the low word.
    const size_t fill = ctx->total[0] & 63;
    const uint32_t low = ctx->total[0];
    ctx->total[0] += static_cast<uint32_t>(length);
    ctx->total[1] += static_cast<uint32_t>(static_cast<uint64_t>(length) >> 32)
                     + (ctx->total[0] < low ? 1 : 0);

    if (fill) {
        const size_t want = 64 - fill;
        if (length < want) {
            std::memcpy(ctx->buffer + fill, data, length);
            return;
        }
        std::memcpy(ctx->buffer + fill, data, want);
        compress(ctx->state, ctx->buffer, 1);
        data += want;
        length -= want;
    }
    if (length >= 64) {
        compress(ctx->state, data, length / 64);
        data += length & ~size_t(63);
        length &= 63;
    }
    if (length)
        std::memcpy(ctx->buffer, data, length);
}

// The buffer can keep old bytes because absorb overwrites all 64 before compressing it.
void start(sm3_context *ctx)
{
    ctx->total[0] = 0;
    ctx->total[1] = 0;
    std::memcpy(ctx->state, kIV, sizeof kIV);
}

void writeState(const uint32_t state[8], unsigned char out[32])
{
    for (int i = 0; i < 8; ++i)
        storeBE(out + 4 * i, state[i]);
}

// Pads through the ordinary absorb path (0x80, zeros, the 64-bit bit length big-endian), so the
// context ends in its padded state.
void finish(sm3_context *ctx, unsigned char digest[32])
{
    // The length is encoded first because absorbing the padding raises the count.
    unsigned char length[8];
    const uint32_t high = (ctx->total[1] << 3) | (ctx->total[0] >> 29);
    const uint32_t low = ctx->total[0] << 3;
    storeBE(length, high);
    storeBE(length + 4, low);

    static const unsigned char padding[64] = {0x80};
    const size_t fill = ctx->total[0] & 63;
    // Leaves exactly 8 bytes of a block for the length: 55 buffered bytes need 1 padding byte,
    // while 56 need 64 and run into a further block.
    const size_t padn = fill < 56 ? 56 - fill : 120 - fill;
    absorb(ctx, padding, padn);
    absorb(ctx, length, 8);
    writeState(ctx->state, digest);
}

} // namespace

unsigned char *SM3(const unsigned char *data, int length, unsigned char digest[32])
{
    if (!digest || length < 0 || (!data && length > 0))
        return nullptr;
    sm3_context ctx;
    SM3_Init(&ctx);
    // A length of 0 skips absorb, so a null data pointer does not reach memcpy.
    if (length > 0)
        absorb(&ctx, data, static_cast<size_t>(length));
    SM3_Final(digest, &ctx);
    return digest;
}

int tcm_sch_hash(int length, const unsigned char *data, unsigned char digest[32])
{
    return SM3(data, length, digest) ? 0 : -1;
}

int SM3_Init(sm3_context *ctx)
{
    if (!ctx)
        return 0;
    std::memset(ctx, 0, sizeof *ctx);
    start(ctx);
    return 1;
}

int SM3_Update(sm3_context *ctx, const void *data, size_t length)
{
    if (!ctx || (!data && length))
        return 0;
    if (length)
        absorb(ctx, static_cast<const unsigned char *>(data), length);
    return 1;
}

int SM3_Final(unsigned char digest[32], sm3_context *ctx)
{
    if (!ctx || !digest)
        return 0;
    finish(ctx, digest);
    // The cleared chaining value is not the initial one, so the context must be started again
    // before it takes another message.
    halvor_crypto_detail::secureWipe(ctx, sizeof *ctx);
    return 1;
}

int SM3_EndRaw(const sm3_context *ctx, unsigned char out[32])
{
    if (!ctx || !out)
        return 0;
    writeState(ctx->state, out);
    return 1;
}

// Blocks given here are not counted, so a later finish encodes a length that leaves them out.
void SM3_Transform(sm3_context *ctx, const unsigned char block[64])
{
    if (ctx && block)
        compress(ctx->state, block, 1);
}

void tcm_sch_starts(sm3_context *ctx)
{
    if (ctx)
        start(ctx);
}

void tcm_sch_update(sm3_context *ctx, const unsigned char *data, uint32_t length)
{
    if (ctx && data && length)
        absorb(ctx, data, length);
}

// Nothing is wiped, so the state still holds the digest words and tcm_sch_finish_EndRaw can return
// them again.
void tcm_sch_finish(sm3_context *ctx, unsigned char digest[32])
{
    if (ctx && digest)
        finish(ctx, digest);
}

int tcm_sch_finish_EndRaw(const sm3_context *ctx, unsigned char out[32])
{
    return SM3_EndRaw(ctx, out);
}

void tcm_sch_Transform(sm3_context *ctx, const unsigned char block[64])
{
    SM3_Transform(ctx, block);
}
