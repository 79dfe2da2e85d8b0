/*
 * Compares tcm_hmac and tcm_kdf with OpenSSL over many lengths, using random data from fixed seeds
 * so that a failure can be repeated. Further tests pin single rules: when a key is hashed, how the
 * counter pieces are joined and cut, and which arguments are refused. Buffers filled with 0xEE
 * beforehand reveal any byte written where none should be.
 */
#include "smcrypto/hmac_kdf.h"

#include "smcrypto/crypto_test_support.h"
#include "smcrypto/sm3.h"

#include <gtest/gtest.h>

using namespace crypto_test;

namespace {

// tcm_hmac refuses a null key even when its length is 0, and an empty vector's data() may be null,
// so an empty key points at a real byte. The text needs no such care, since null with length 0 is
// accepted.
Bytes hmac(const Bytes &key, const Bytes &text)
{
    Bytes mac(32);
    static const unsigned char empty = 0;
    EXPECT_EQ(tcm_hmac(text.data(), static_cast<int>(text.size()), key.empty() ? &empty : key.data(),
                       static_cast<unsigned>(key.size()), mac.data()),
              0);
    return mac;
}

} // namespace

TEST(HmacSm3, MatchesOpenSsl)
{
    std::mt19937 rng(2104);
    // 63, 64 and 65 surround the block size, where the treatment of the key changes.
    for (size_t keyLength : {0u, 1u, 16u, 32u, 63u, 64u, 65u, 100u, 200u}) {
        // 55 and 56 surround the point where SM3's own padding, one marker byte and an 8-byte
        // length, stops fitting: 55 + 9 fills a block of 64, 56 + 9 needs another.
        for (size_t textLength : {0u, 1u, 31u, 55u, 56u, 63u, 64u, 65u, 1000u}) {
            const Bytes key = randomBytes(rng, keyLength);
            const Bytes text = randomBytes(rng, textLength);
            ASSERT_EQ(toHex(hmac(key, text)), toHex(opensslHmacSm3(key, text)))
                << "key " << keyLength << " text " << textLength;
        }
    }
}

TEST(HmacSm3, KeyLongerThanABlockIsHashedFirst)
{
    std::mt19937 rng(65);
    const Bytes text = randomBytes(rng, 100);
    const Bytes longKey = randomBytes(rng, 65);
    Bytes hashedKey(32);
    SM3(longKey.data(), 65, hashedKey.data());
    // 65 bytes is the shortest key that gets hashed, so passing its digest as the key must give
    // the same result.
    EXPECT_EQ(hmac(longKey, text), hmac(hashedKey, text));

    // A key of exactly one block is used as it is, so here its digest must give a different
    // result.
    const Bytes blockKey(longKey.begin(), longKey.begin() + 64);
    Bytes hashedBlockKey(32);
    SM3(blockKey.data(), 64, hashedBlockKey.data());
    EXPECT_NE(hmac(blockKey, text), hmac(hashedBlockKey, text));
}

TEST(HmacSm3, RefusesMissingPointers)
{
    const unsigned char key[4] = {1, 2, 3, 4};
    Bytes mac(32, 0xEE);
    EXPECT_EQ(tcm_hmac(key, 4, nullptr, 4, mac.data()), -1);
    EXPECT_EQ(tcm_hmac(nullptr, 4, key, 4, mac.data()), -1);
    EXPECT_EQ(tcm_hmac(key, -1, key, 4, mac.data()), -1);
    // Checked after all three refusals, before the accepted call below fills the buffer.
    EXPECT_EQ(mac, Bytes(32, 0xEE));
    // Null text is valid when its length is 0 and equals an empty message.
    EXPECT_EQ(tcm_hmac(nullptr, 0, key, 4, mac.data()), 0);
    EXPECT_EQ(mac, opensslHmacSm3(Bytes(key, key + 4), Bytes()));
}

TEST(Sm3Kdf, MatchesOpenSslX963)
{
    std::mt19937 rng(32918);
    for (size_t zLength : {1u, 32u, 64u, 65u}) {
        const Bytes z = randomBytes(rng, zLength);
        // Covers each cut within a piece as well as whole pieces; 200 bytes need counters 1 to 7.
        for (int outLength = 1; outLength <= 200; ++outLength) {
            Bytes out(static_cast<size_t>(outLength));
            ASSERT_EQ(tcm_kdf(out.data(), outLength, z.data(), static_cast<int>(zLength)), 0);
            ASSERT_EQ(out, opensslX963Sm3(z, out.size())) << "z " << zLength << " out " << outLength;
        }
    }
}

TEST(Sm3Kdf, DigestsPerCounterCutToTheLength)
{
    const Bytes z = {0x5A, 0x01, 0x02};
    // Rebuilds one piece with the one-shot SM3 call. Only the counter's last byte varies, which is
    // enough for values below 256.
    auto block = [&](unsigned char counter) {
        Bytes input = z;
        input.insert(input.end(), {0, 0, 0, counter});
        Bytes md(32);
        SM3(input.data(), static_cast<int>(input.size()), md.data());
        return md;
    };
    // 33 bytes are asked for in a buffer of 34: a whole first piece, one byte of the second, and
    // one byte that must stay 0xEE.
    Bytes out(34, 0xEE);
    ASSERT_EQ(tcm_kdf(out.data(), 33, z.data(), 3), 0);
    Bytes expected = block(1);
    expected.push_back(block(2)[0]);
    expected.push_back(0xEE);
    EXPECT_EQ(out, expected);

    out.assign(34, 0xEE);
    // A length of exactly one piece must not start a second, so both spare bytes stay 0xEE.
    ASSERT_EQ(tcm_kdf(out.data(), 32, z.data(), 3), 0);
    expected = block(1);
    expected.insert(expected.end(), 2, 0xEE);
    EXPECT_EQ(out, expected);

    // An empty Z derives from the counter alone.
    out.assign(32, 0);
    ASSERT_EQ(tcm_kdf(out.data(), 32, nullptr, 0), 0);
    const unsigned char one[4] = {0, 0, 0, 1};
    Bytes md(32);
    SM3(one, 4, md.data());
    EXPECT_EQ(out, md);
}

TEST(Sm3Kdf, LengthAndPointerChecks)
{
    const unsigned char z[2] = {1, 2};
    Bytes out(8, 0xEE);
    // Asking for no bytes counts as success, unlike the invalid calls after it, and none of the
    // five may touch the buffer.
    EXPECT_EQ(tcm_kdf(out.data(), 0, z, 2), 0);
    EXPECT_EQ(tcm_kdf(out.data(), -1, z, 2), -1);
    EXPECT_EQ(tcm_kdf(nullptr, 8, z, 2), -1);
    EXPECT_EQ(tcm_kdf(out.data(), 8, nullptr, 2), -1);
    EXPECT_EQ(tcm_kdf(out.data(), 8, z, -2), -1);
    EXPECT_EQ(out, Bytes(8, 0xEE));
}
