#pragma once

// Shared by the crypto sources; not part of the library's interface.

#include <cstddef>
#include <cstdint>

namespace halvor_crypto_detail {

// SM3 and SM4 both work on big-endian 32-bit words.
constexpr uint32_t rotl(uint32_t x, int n)
{
    n &= 31;
    return n ? (x << n) | (x >> (32 - n)) : x;
}

inline uint32_t loadBE(const unsigned char *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void storeBE(unsigned char *p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// Writes through a volatile pointer so the compiler cannot drop the stores as dead.
inline void secureWipe(void *data, size_t length)
{
    volatile unsigned char *p = static_cast<volatile unsigned char *>(data);
    for (size_t i = 0; i < length; ++i)
        p[i] = 0;
}

// 2 * length upper-case hex digits to out (no terminator).
void writeHex(const unsigned char *bytes, size_t length, char *out);

// length bytes from 2 * length hex characters; a character that is not a hex digit counts as 0.
void readHex(const char *hex, size_t length, unsigned char *out);

} // namespace halvor_crypto_detail
