// Clearing of buffers that held keys or message bytes.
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

} // namespace halvor_crypto_detail
