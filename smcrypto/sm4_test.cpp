/*
 * Checks the SM4 functions against published vectors and against OpenSSL, in both modes and both
 * directions. The remaining cases pin what callers depend on: buffers used in place, a chain
 * carried from one CBC call to the next, the order of the round keys, and lengths that are not
 * whole blocks. Random keys and texts come from generators with fixed seeds.
 */
#include "smcrypto/sm4.h"

#include "smcrypto/crypto_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace crypto_test;

namespace {

const Bytes kStandardKey = fromHex("0123456789ABCDEFFEDCBA9876543210");

// The choice of key set-up is what sets the direction, as sm4_crypt_ecb ignores its mode argument.
// The input should be whole blocks, since bytes of out past the last one stay zero.
Bytes ecb(const Bytes &key, bool encrypt, const Bytes &in)
{
    sm4_context ctx;
    if (encrypt)
        sm4_setkey_enc(&ctx, key.data());
    else
        sm4_setkey_dec(&ctx, key.data());
    Bytes out(in.size());
    sm4_crypt_ecb(&ctx, encrypt ? SM4_ENCRYPT : SM4_DECRYPT, static_cast<int>(in.size()), in.data(),
                  out.data());
    return out;
}

} // namespace

// GB/T 32907-2016, appendix A: key = plain text.
TEST(Sm4, PublishedExampleOneBlock)
{
    const Bytes cipher = ecb(kStandardKey, true, kStandardKey);
    EXPECT_EQ(toHex(cipher), "681EDF34D206965E86B3E94F536E4246");
    EXPECT_EQ(ecb(kStandardKey, false, cipher), kStandardKey);
}

TEST(Sm4, PublishedExampleAMillionEncryptions)
{
    sm4_context ctx;
    sm4_setkey_enc(&ctx, kStandardKey.data());
    Bytes block = kStandardKey;
    // Input and output are the same block, so each step encrypts the previous result and the loop
    // also exercises in-place use.
    for (int i = 0; i < 1000000; ++i)
        sm4_crypt_ecb(&ctx, SM4_ENCRYPT, 16, block.data(), block.data());
    EXPECT_EQ(toHex(block), "595298C7C6FD271F0402F804C33D3F66");
}

TEST(Sm4, DecryptionKeysAreTheEncryptionKeysReversed)
{
    sm4_context enc;
    sm4_context dec;
    sm4_setkey_enc(&enc, kStandardKey.data());
    sm4_setkey_dec(&dec, kStandardKey.data());
    EXPECT_EQ(enc.mode, SM4_ENCRYPT);
    EXPECT_EQ(dec.mode, SM4_DECRYPT);
    // Entry 0 of one schedule must equal entry 31 of the other, and so on through all 32.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(enc.sk[i], dec.sk[31 - i]);
}

TEST(Sm4, EcbAndCbcMatchOpenSsl)
{
    std::mt19937 rng(32907);
    // Runs from 1 to 64 blocks, so every remainder modulo four occurs and the four-block and
    // single-block paths are used both alone and together.
    for (size_t n = 16; n <= 1024; n += 16) {
        const Bytes key = randomBytes(rng, 16);
        const Bytes iv = randomBytes(rng, 16);
        const Bytes plain = randomBytes(rng, n);

        const Bytes ecbCipher = opensslSm4(false, true, false, key.data(), nullptr, plain);
        ASSERT_EQ(ecb(key, true, plain), ecbCipher) << n;
        ASSERT_EQ(ecb(key, false, ecbCipher), plain) << n;

        const Bytes cbcCipher = opensslSm4(true, true, false, key.data(), iv.data(), plain);
        sm4_context ctx;
        sm4_setkey_enc(&ctx, key.data());
        // The call overwrites its iv argument, so it gets a copy; afterwards the copy must equal
        // the last cipher block.
        Bytes chain = iv;
        Bytes buf = plain; // in place
        sm4_crypt_cbc(&ctx, SM4_ENCRYPT, static_cast<int>(n), chain.data(), buf.data(), buf.data());
        ASSERT_EQ(buf, cbcCipher) << n;
        ASSERT_EQ(chain, Bytes(cbcCipher.end() - 16, cbcCipher.end())) << n;

        sm4_setkey_dec(&ctx, key.data());
        chain = iv;
        // By the time this returns, buf holds plain text, so the chain value must have been saved
        // before the cipher text was overwritten.
        sm4_crypt_cbc(&ctx, SM4_DECRYPT, static_cast<int>(n), chain.data(), buf.data(), buf.data());
        ASSERT_EQ(buf, plain) << n;
        ASSERT_EQ(chain, Bytes(cbcCipher.end() - 16, cbcCipher.end())) << n;
    }
}

TEST(Sm4, CbcInTwoCallsEqualsOneCall)
{
    std::mt19937 rng(2);
    const Bytes key = randomBytes(rng, 16);
    const Bytes iv = randomBytes(rng, 16);
    const Bytes plain = randomBytes(rng, 160);
    sm4_context enc;
    sm4_context dec;
    sm4_setkey_enc(&enc, key.data());
    sm4_setkey_dec(&dec, key.data());

    // The splits give 1 + 9, 3 + 7, 5 + 5 and 9 + 1 blocks, so when decrypting the break falls at
    // different places relative to the groups of four.
    for (int split : {16, 48, 80, 144}) {
        Bytes whole(160);
        Bytes chain = iv;
        sm4_crypt_cbc(&enc, SM4_ENCRYPT, 160, chain.data(), plain.data(), whole.data());

        Bytes parts(160);
        chain = iv;
        sm4_crypt_cbc(&enc, SM4_ENCRYPT, split, chain.data(), plain.data(), parts.data());
        // chain is deliberately not reset: this call must continue from the cipher block the first
        // one left there.
        sm4_crypt_cbc(&enc, SM4_ENCRYPT, 160 - split, chain.data(), plain.data() + split,
                      parts.data() + split);
        EXPECT_EQ(parts, whole) << split;

        // Any mode other than 1 decrypts.
        for (int mode : {0, 2, -1}) {
            Bytes back(160);
            chain = iv;
            sm4_crypt_cbc(&dec, mode, split, chain.data(), whole.data(), back.data());
            sm4_crypt_cbc(&dec, mode, 160 - split, chain.data(), whole.data() + split,
                          back.data() + split);
            EXPECT_EQ(back, plain) << split << " mode " << mode;
        }
    }
}

// Only whole blocks are transformed: bytes past the last whole block are never written.
TEST(Sm4, PartialTrailingBlockIsLeftAlone)
{
    std::mt19937 rng(40);
    const Bytes key = randomBytes(rng, 16);
    const Bytes plain = randomBytes(rng, 40);
    const Bytes expected = opensslSm4(false, true, false, key.data(), nullptr,
                                      Bytes(plain.begin(), plain.begin() + 32));
    sm4_context ctx;
    sm4_setkey_enc(&ctx, key.data());

    // 40 bytes hold two whole blocks, so output bytes 32 to 47 must keep the pattern, including
    // the 8 that line up with the partial block.
    Bytes out(48, 0xEE);
    sm4_crypt_ecb(&ctx, SM4_ENCRYPT, 40, plain.data(), out.data());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 32), expected);
    EXPECT_EQ(Bytes(out.begin() + 32, out.end()), Bytes(16, 0xEE));

    Bytes iv(16, 0);
    Bytes cbcOut(48, 0xEE);
    sm4_crypt_cbc(&ctx, SM4_ENCRYPT, 40, iv.data(), plain.data(), cbcOut.data());
    EXPECT_EQ(Bytes(cbcOut.begin() + 32, cbcOut.end()), Bytes(16, 0xEE));

    // 0 and 15 contain no whole block, and -16 must be turned away before it is converted to an
    // unsigned count. In each case the chain value must stay as it was too.
    for (int length : {0, 15, -16}) {
        Bytes untouched(16, 0xEE);
        Bytes chain(16, 0x11);
        sm4_crypt_ecb(&ctx, SM4_ENCRYPT, length, plain.data(), untouched.data());
        sm4_crypt_cbc(&ctx, SM4_ENCRYPT, length, chain.data(), plain.data(), untouched.data());
        EXPECT_EQ(untouched, Bytes(16, 0xEE)) << length;
        EXPECT_EQ(chain, Bytes(16, 0x11)) << length;
    }
}
