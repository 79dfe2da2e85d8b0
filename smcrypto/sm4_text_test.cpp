#include "smcrypto/sm4_text.h"

#include "smcrypto/crypto_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

using namespace crypto_test;

namespace {

const std::string kKey = "K7Q2M9X4T1B8R5W3";

const unsigned char *keyBytes(const std::string &key)
{
    return reinterpret_cast<const unsigned char *>(key.data());
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Cipher text of raw blocks (no padding added), made by OpenSSL.
std::string rawCipherHex(const Bytes &blocks)
{
    return toHex(opensslSm4(false, true, false, keyBytes(kKey), nullptr, blocks));
}

} // namespace

TEST(Sm4Text, EncryptionIsEcbWithPkcs7InUpperCaseHex)
{
    std::mt19937 rng(7);
    for (size_t n = 0; n <= 100; ++n) {
        const Bytes plain = randomBytes(rng, n);
        const std::string text(plain.begin(), plain.end());
        const std::string hex = SM4EncString(keyBytes(kKey), text);
        ASSERT_EQ(hex, toHex(opensslSm4(false, true, true, keyBytes(kKey), nullptr, plain))) << n;
        ASSERT_EQ(hex.size(), 32 * (n / 16 + 1)) << n;
    }
    for (size_t n : {4095u, 4096u, 4097u, 8211u, 100000u}) {
        const Bytes plain = randomBytes(rng, n);
        EXPECT_EQ(SM4EncString(kKey, std::string(plain.begin(), plain.end())),
                  toHex(opensslSm4(false, true, true, keyBytes(kKey), nullptr, plain)))
            << n;
    }
}

TEST(Sm4Text, PaddingLengths)
{
    EXPECT_EQ(SM4EncString(kKey, ""), rawCipherHex(Bytes(16, 16)));
    EXPECT_EQ(SM4EncString(kKey, std::string(15, 'a')).size(), 32u);
    EXPECT_EQ(SM4EncString(kKey, std::string(16, 'a')).size(), 64u);
    EXPECT_EQ(SM4EncString(kKey, std::string(17, 'a')).size(), 64u);
}

TEST(Sm4Text, RoundTripInEitherCase)
{
    const std::string texts[] = {
        "",
        "{\"homeZip\":{\"url\":\"https://cdn.test/home.zip\",\"md5\":\"x\"}}",
        std::string(16, 'z'),
        "\xE4\xB8\xAD\xE6\x96\x87 text",
        std::string(5000, '#'),
    };
    for (const std::string &text : texts) {
        const std::string hex = SM4EncString(kKey, text);
        EXPECT_EQ(SM4DecString(kKey, hex), text);
        EXPECT_EQ(SM4DecString(keyBytes(kKey), lower(hex)), text);
    }
}

TEST(Sm4Text, DecryptionCases)
{
    Bytes lastByte1(16, 'x');      // only the last byte is examined
    lastByte1[15] = 1;
    Bytes lastByte16(32, 'y');
    std::fill(lastByte16.begin() + 16, lastByte16.end(), 16);
    Bytes lastByte0(16, 'x');
    lastByte0[15] = 0;
    Bytes lastByte17(32, 'x');
    lastByte17[31] = 17;
    Bytes lastByteFF(16, 'x');
    lastByteFF[15] = 0xFF;
    Bytes nulInside = {'a', 'b', 0, 'c', 'd'};
    nulInside.insert(nulInside.end(), 11, 11);
    Bytes nulInPadding(16, 'q');   // the zero byte lies in the part that padding removes
    nulInPadding[14] = 0;
    nulInPadding[15] = 2;

    const std::string good = SM4EncString(kKey, "plain");
    struct Case
    {
        std::string name;
        std::string hex;
        std::string plain;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"31 digits", good.substr(0, 31), ""},
        {"33 digits", good + "0", ""},
        {"48 digits", good + good.substr(0, 16), ""},
        {"last byte 1", rawCipherHex(lastByte1), std::string(15, 'x')},
        {"last byte 16", rawCipherHex(lastByte16), std::string(16, 'y')},
        {"last byte 0", rawCipherHex(lastByte0), ""},
        {"last byte 17", rawCipherHex(lastByte17), ""},
        {"last byte 255", rawCipherHex(lastByteFF), ""},
        {"zero byte cuts", rawCipherHex(nulInside), "ab"},
        {"zero byte in padding", rawCipherHex(nulInPadding), std::string(14, 'q')},
        {"lower case", lower(good), "plain"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SM4DecString(kKey, c.hex), c.plain) << c.name;

    // A character that is not a hex digit counts as 0: the first block changes, the padding in
    // the second stays valid.
    std::string withJunk = SM4EncString(kKey, "twenty bytes of text");
    std::string withZero = withJunk;
    withJunk[4] = 'z';
    withZero[4] = '0';
    const std::string decoded = SM4DecString(kKey, withJunk);
    EXPECT_FALSE(decoded.empty());
    EXPECT_EQ(decoded, SM4DecString(kKey, withZero));
}

TEST(Sm4Text, WrongKeyDoesNotGiveThePlainText)
{
    const std::string text = "{\"encList\":\"secret\"}";
    const std::string hex = SM4EncString(kKey, text);
    EXPECT_NE(SM4DecString(std::string("0000000000000000"), hex), text);
}

TEST(Sm4Text, KeyThatIsNotSixteenBytesIsRefused)
{
    for (const std::string &key : {std::string(), std::string(15, 'k'), std::string(17, 'k')}) {
        EXPECT_EQ(SM4EncString(key, "text"), "") << key.size();
        EXPECT_EQ(SM4DecString(key, SM4EncString(kKey, "text")), "") << key.size();
    }
    EXPECT_EQ(SM4EncString(static_cast<const unsigned char *>(nullptr), "text"), "");
    EXPECT_EQ(SM4DecString(static_cast<const unsigned char *>(nullptr), SM4EncString(kKey, "text")), "");
    EXPECT_EQ(SM4EncString(kKey, "text"), SM4EncString(keyBytes(kKey), "text"));
}
