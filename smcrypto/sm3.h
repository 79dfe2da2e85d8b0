// SM3 hash (GB/T 32905-2016): one-shot and incremental forms.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kSm3DigestSize = 32;
constexpr int kSm3BlockSize = 64;

struct sm3_context
{
    uint32_t total[2];   // bytes absorbed: low word, then high word taking the carry
    uint32_t state[8];   // chaining value
    unsigned char buffer[64]; // bytes not yet compressed
};

// Digest of length bytes at data. Returns digest, or nullptr (nothing written) when digest is
// null, the length is negative, or the data is null with a positive length.
unsigned char *SM3(const unsigned char *data, int length, unsigned char digest[32]);

// 0 after writing the digest; -1 (nothing written) when the length is non-zero and data is
// null, the length is negative, or digest is null.
int tcm_sch_hash(int length, const unsigned char *data, unsigned char digest[32]);

// Incremental form. SM3_Init clears the whole context; SM3_Final clears it after writing the
// digest. Each returns 1 (0 for a null context or a null data pointer with a non-zero length).
int SM3_Init(sm3_context *ctx);
int SM3_Update(sm3_context *ctx, const void *data, size_t length);
int SM3_Final(unsigned char digest[32], sm3_context *ctx);
// The current chaining value, big-endian, without padding; the context is not changed.
int SM3_EndRaw(const sm3_context *ctx, unsigned char out[32]);
// Compresses one block into the chaining value; the byte count and the buffer are not touched.
void SM3_Transform(sm3_context *ctx, const unsigned char block[64]);

// The same steps under their other names. Each does nothing when ctx is null.
// tcm_sch_starts resets the count and the chaining value but leaves the block buffer.
void tcm_sch_starts(sm3_context *ctx);
void tcm_sch_update(sm3_context *ctx, const unsigned char *data, uint32_t length);
// Pads and writes the digest; the context is left in its padded state.
void tcm_sch_finish(sm3_context *ctx, unsigned char digest[32]);
int tcm_sch_finish_EndRaw(const sm3_context *ctx, unsigned char out[32]);
void tcm_sch_Transform(sm3_context *ctx, const unsigned char block[64]);
