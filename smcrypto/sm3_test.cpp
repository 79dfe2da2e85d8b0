/*
 * Checks the SM3 functions against published digests and against OpenSSL as the reference.
 * Messages for the OpenSSL comparisons come from generators with fixed seeds, and the one-shot,
 * incremental and tcm_sch_ forms must agree with it. Other cases read the context itself and
 * compare the byte count, buffer and chaining value after chosen calls, so a change to the struct
 * or to its clearing rules shows up here.
 */
#include "smcrypto/sm3.h"

#include "smcrypto/crypto_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace crypto_test;

namespace {

// Also checks that SM3 returns the digest pointer it was given; EXPECT_EQ records a mismatch
// without stopping the helper.
std::string sm3Hex(const Bytes &data)
{
    unsigned char md[32];
    EXPECT_EQ(SM3(data.data(), static_cast<int>(data.size()), md), md);
    return toHex(md, 32);
}

Bytes text(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}

} // namespace

// GB/T 32905-2016, examples 1 and 2.
TEST(Sm3, PublishedExamples)
{
    std::string abcd16;
    // Sixteen repeats make 64 bytes, exactly one block, so the padding fills a second block of its
    // own, while "abc" and its padding fit in one.
    for (int i = 0; i < 16; ++i)
        abcd16 += "abcd";
    EXPECT_EQ(sm3Hex(text("abc")), "66C7F0F462EEEDD9D1F2D46BDC10E4E24167C4875CF2F7A2297DA02B8F4BA8E0");
    EXPECT_EQ(sm3Hex(text(abcd16)), "DEBE9FF92275B8A138604889C18E5A4D6FDB70E5387E5765293DCBA39C0C5732");
}

TEST(Sm3, MatchesOpenSslOverManyLengths)
{
    std::mt19937 rng(3290);
    std::vector<size_t> lengths;
    // Going up to 300 passes every remainder modulo 64 several times, including 55 and 56, between
    // which the padding starts to need a further block.
    for (size_t n = 0; n <= 300; ++n)
        lengths.push_back(n);
    for (size_t n : {511u, 512u, 1000u, 4095u, 4096u, 65537u, 1000003u})
        lengths.push_back(n);
    for (size_t n : lengths) {
        const Bytes data = randomBytes(rng, n);
        unsigned char md[32];
        ASSERT_EQ(tcm_sch_hash(static_cast<int>(n), data.data(), md), 0);
        ASSERT_EQ(toHex(md, 32), toHex(opensslSm3(data))) << "length " << n;
    }
}

TEST(Sm3, IncrementalFormsInRandomSplitsMatchTheOneShot)
{
    std::mt19937 rng(32905);
    for (int round = 0; round < 200; ++round) {
        // A length of 0 is possible: the loop below then does not run and both contexts must give
        // the digest of the empty message.
        const size_t n = std::uniform_int_distribution<size_t>(0, 2000)(rng);
        const Bytes data = randomBytes(rng, n);
        const Bytes expected = opensslSm3(data);

        sm3_context a;
        sm3_context b;
        ASSERT_EQ(SM3_Init(&a), 1);
        // The fill also spoils the count and the chaining value, so the digest is right only if
        // tcm_sch_starts resets both.
        std::memset(&b, 0xA5, sizeof b); // tcm_sch_starts does not need a clear buffer
        tcm_sch_starts(&b);
        size_t at = 0;
        while (at < n) {
            // A chunk may be 0, which both update functions must accept without any effect. Chunks
            // up to 150 bytes can complete a buffered block, pass whole blocks directly and leave
            // a remainder, all in one call.
            const size_t chunk = std::min(n - at, std::uniform_int_distribution<size_t>(0, 150)(rng));
            ASSERT_EQ(SM3_Update(&a, data.data() + at, chunk), 1);
            tcm_sch_update(&b, data.data() + at, static_cast<uint32_t>(chunk));
            at += chunk;
        }
        unsigned char mdA[32];
        unsigned char mdB[32];
        ASSERT_EQ(SM3_Final(mdA, &a), 1);
        tcm_sch_finish(&b, mdB);
        ASSERT_EQ(Bytes(mdA, mdA + 32), expected) << "length " << n;
        ASSERT_EQ(Bytes(mdB, mdB + 32), expected) << "length " << n;
    }
}

TEST(Sm3, FinalClearsTheContextAndFinishLeavesItPadded)
{
    const Bytes data = text("a message of forty-five bytes for the context");
    sm3_context ctx;
    unsigned char md[32];

    SM3_Init(&ctx);
    SM3_Update(&ctx, data.data(), data.size());
    SM3_Final(md, &ctx);
    // The fields of sm3_context leave no gaps between them, so comparing raw memory compares the
    // fields alone.
    const sm3_context zero = {};
    EXPECT_EQ(std::memcmp(&ctx, &zero, sizeof ctx), 0);

    tcm_sch_starts(&ctx);
    tcm_sch_update(&ctx, data.data(), static_cast<uint32_t>(data.size()));
    tcm_sch_finish(&ctx, md);
    EXPECT_EQ(Bytes(md, md + 32), opensslSm3(data));
    EXPECT_EQ(ctx.total[0], 64u); // 45 bytes, 0x80, zeros and the 8-byte length
    unsigned char raw[32];
    // Once the padding has been absorbed the chaining value is the digest, so the raw read must
    // give the same bytes.
    EXPECT_EQ(tcm_sch_finish_EndRaw(&ctx, raw), 1);
    EXPECT_EQ(Bytes(raw, raw + 32), Bytes(md, md + 32));
}

TEST(Sm3, EndRawAndTransformWorkOnTheChainingValueOnly)
{
    sm3_context ctx;
    SM3_Init(&ctx);
    unsigned char raw[32];
    // Before any data the chaining value is the initial one, so this pins both its words and their
    // big-endian output.
    ASSERT_EQ(SM3_EndRaw(&ctx, raw), 1);
    EXPECT_EQ(toHex(raw, 32), "7380166F4914B2B9172442D7DA8A0600A96F30BC163138AAE38DEE4DB0FB0E4E");

    std::mt19937 rng(7);
    const Bytes block = randomBytes(rng, 64);
    // Ten bytes do not fill a block, so they stay in the buffer and must not affect the chaining
    // value.
    const Bytes tail = randomBytes(rng, 10);

    // Absorbing one whole block compresses it exactly as the transform does.
    sm3_context absorbed;
    SM3_Init(&absorbed);
    SM3_Update(&absorbed, block.data(), 64);
    SM3_Update(&absorbed, tail.data(), tail.size());
    sm3_context before = absorbed;
    SM3_EndRaw(&absorbed, raw);
    EXPECT_EQ(std::memcmp(&before, &absorbed, sizeof before), 0);

    sm3_context transformed;
    SM3_Init(&transformed);
    SM3_Update(&transformed, tail.data(), tail.size());
    before = transformed;
    // The buffered tail must not be mixed into this block, and the count must stay at 10.
    SM3_Transform(&transformed, block.data());
    EXPECT_EQ(std::memcmp(transformed.total, before.total, sizeof before.total), 0);
    EXPECT_EQ(std::memcmp(transformed.buffer, before.buffer, sizeof before.buffer), 0);
    unsigned char rawTransformed[32];
    tcm_sch_finish_EndRaw(&transformed, rawTransformed);
    EXPECT_EQ(Bytes(raw, raw + 32), Bytes(rawTransformed, rawTransformed + 32));
}

TEST(Sm3, ByteCountCarriesIntoTheHighWord)
{
    sm3_context ctx;
    SM3_Init(&ctx);
    // Sets the count 64 bytes below 2^32, still a multiple of 64, so the buffer counts as empty.
    // Adding 128 gives 0x100000040, stored as 1 and 0x40.
    ctx.total[0] = 0xFFFFFFC0u;
    const Bytes data(128, 0x61);
    SM3_Update(&ctx, data.data(), data.size());
    EXPECT_EQ(ctx.total[0], 0x40u);
    EXPECT_EQ(ctx.total[1], 1u);
}

// 512 MiB is 2^32 bits: the length field's high word then comes from the low byte count.
TEST(Sm3, BitLengthAboveThirtyTwoBitsMatchesOpenSsl)
{
    std::mt19937 rng(512);
    const Bytes chunk = randomBytes(rng, 1 << 20);
    sm3_context ours;
    SM3_Init(&ours);
    EVP_MD_CTX *ref = EVP_MD_CTX_new();
    ASSERT_EQ(EVP_DigestInit_ex(ref, EVP_sm3(), nullptr), 1);
    // 512 pieces of 2^20 bytes make 2^29 bytes. With the 5 bytes added afterwards the low count is
    // 0x20000005, so the length words are 1 and 0x28. Reusing one chunk avoids holding the whole
    // message in memory.
    for (int i = 0; i < 512; ++i) {
        SM3_Update(&ours, chunk.data(), chunk.size());
        EVP_DigestUpdate(ref, chunk.data(), chunk.size());
    }
    SM3_Update(&ours, chunk.data(), 5);
    EVP_DigestUpdate(ref, chunk.data(), 5);
    unsigned char mdOurs[32];
    unsigned char mdRef[32];
    unsigned int len = 0;
    SM3_Final(mdOurs, &ours);
    EVP_DigestFinal_ex(ref, mdRef, &len);
    EVP_MD_CTX_free(ref);
    EXPECT_EQ(toHex(mdOurs, 32), toHex(mdRef, 32));
}

TEST(Sm3, RefusesMissingPointers)
{
    unsigned char md[32];
    // The pattern shows that the three refused calls below write nothing to the digest.
    std::memset(md, 0xEE, sizeof md);
    EXPECT_EQ(tcm_sch_hash(3, nullptr, md), -1);
    EXPECT_EQ(SM3(nullptr, 3, md), nullptr);
    EXPECT_EQ(SM3(reinterpret_cast<const unsigned char *>("abc"), -1, md), nullptr);
    EXPECT_EQ(Bytes(md, md + 32), Bytes(32, 0xEE));

    // The empty message needs no data pointer.
    EXPECT_EQ(tcm_sch_hash(0, nullptr, md), 0);
    EXPECT_EQ(toHex(md, 32), "1AB21D8355CFA17F8E61194831E81A8F22BEC8C728FEFB747ED035EB5082AA2B");

    // The tcm_sch_ steps ignore a null context; an absent or empty input leaves the context alone.
    tcm_sch_starts(nullptr);
    tcm_sch_update(nullptr, md, 32);
    tcm_sch_finish(nullptr, md);
    tcm_sch_Transform(nullptr, md);
    EXPECT_EQ(tcm_sch_finish_EndRaw(nullptr, md), 0);
    sm3_context ctx;
    SM3_Init(&ctx);
    // tcm_sch_update returns nothing, so an unchanged context is the only sign that the two calls
    // below were ignored.
    const sm3_context before = ctx;
    tcm_sch_update(&ctx, nullptr, 10);
    tcm_sch_update(&ctx, md, 0);
    EXPECT_EQ(std::memcmp(&before, &ctx, sizeof ctx), 0);
}
