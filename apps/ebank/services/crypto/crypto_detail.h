// Helpers shared by the crypto sources; not part of the library's interface.
#pragma once

#include <cstddef>

namespace halvor_crypto_detail {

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
