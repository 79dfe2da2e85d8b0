/*
 * Converts between bytes and hex text through two 256-entry tables built at compile time.
 * Bytes2Hex and Hex2Bytes check pointers and sizes, then hand over to writeHex and readHex, which
 * check nothing themselves. A character that is no hex digit decodes as 0 and is not reported.
 */
#include "smcrypto/hex.h"

#include "smcrypto/crypto_detail.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Both digits of a byte per entry, so the encoder writes two characters per lookup.
constexpr std::array<std::array<char, 2>, 256> makePairs()
{
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<std::array<char, 2>, 256> pairs{};
    // Entry 0xAB, for example, holds digits[10] and digits[11], which are 'A' and 'B'.
    for (int b = 0; b < 256; ++b)
        pairs[b] = {digits[b >> 4], digits[b & 15]};
    return pairs;
}
constexpr auto kPairs = makePairs();

constexpr std::array<unsigned char, 256> makeNibbles()
{
    // The zero fill is what makes every character outside the three ranges below count as 0.
    std::array<unsigned char, 256> n{};
    for (int c = '0'; c <= '9'; ++c)
        n[c] = static_cast<unsigned char>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        n[c] = static_cast<unsigned char>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c)
        n[c] = static_cast<unsigned char>(c - 'A' + 10);
    return n;
}
constexpr auto kNibbles = makeNibbles();

} // namespace

namespace halvor_crypto_detail {

void writeHex(const unsigned char *bytes, size_t length, char *out)
{
    for (size_t i = 0; i < length; ++i, out += 2)
        std::memcpy(out, kPairs[bytes[i]].data(), 2);
}

void readHex(const char *hex, size_t length, unsigned char *out)
{
    // Plain char may be signed, and a character from 0x80 up would then index before the start of
    // the table.
    const unsigned char *in = reinterpret_cast<const unsigned char *>(hex);
    for (size_t i = 0; i < length; ++i, in += 2)
        out[i] = static_cast<unsigned char>((kNibbles[in[0]] << 4) | kNibbles[in[1]]);
}

} // namespace halvor_crypto_detail

std::string Bytes2Hex(const unsigned char *bytes, int length)
{
    if (!bytes || length <= 0)
        return std::string();
    // Widened before doubling, so a large length cannot overflow int.
    std::string hex(2 * static_cast<size_t>(length), '\0');
    halvor_crypto_detail::writeHex(bytes, static_cast<size_t>(length), &hex[0]);
    return hex;
}

unsigned char HexChar2HalfByte(char c)
{
    return kNibbles[static_cast<unsigned char>(c)];
}

void Hex2Bytes(const std::string &hex, unsigned char *out, int &capacity)
{
    if (!out || capacity <= 0)
        return;
    const size_t n = hex.size();
    // Halving n avoids doubling capacity, which could overflow. Ten digits with capacity 4 give 5
    // > 4 and are refused; the zeroed capacity is the caller's only sign of failure.
    if (n == 0 || n % 2 != 0 || n / 2 > static_cast<size_t>(capacity)) {
        capacity = 0;
        return;
    }
    halvor_crypto_detail::readHex(hex.data(), n / 2, out);
}
