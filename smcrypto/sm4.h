// SM4 block cipher (GB/T 32907-2016) with ECB and CBC modes.
#pragma once

#include <cstdint>

constexpr int SM4_ENCRYPT = 1;
constexpr int SM4_DECRYPT = 0;

// The round keys stand in encryption order after sm4_setkey_enc and in reverse order after
// sm4_setkey_dec, so one block routine serves both directions. The block functions ignore `mode`.
struct sm4_context
{
    int mode;
    uint32_t sk[32];
};

void sm4_setkey_enc(sm4_context *ctx, const unsigned char key[16]);
void sm4_setkey_dec(sm4_context *ctx, const unsigned char key[16]);

// Transforms floor(length / 16) whole blocks; a trailing partial block is neither read nor
// written. The direction follows the key set-up. input and output may be the same buffer.
void sm4_crypt_ecb(const sm4_context *ctx, int mode, int length, const unsigned char *input,
                   unsigned char *output);

// CBC over floor(length / 16) whole blocks: mode SM4_ENCRYPT encrypts, any other mode decrypts.
// On return iv holds the last cipher block, so a following call continues the chain.
// input and output may be the same buffer.
void sm4_crypt_cbc(const sm4_context *ctx, int mode, int length, unsigned char iv[16],
                   const unsigned char *input, unsigned char *output);
