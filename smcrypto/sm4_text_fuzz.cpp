// SM4 text decryption and hex decoding of outside text (stored configuration, store files):
// the first 16 bytes are the key, the rest the cipher text. Any text encrypted must decrypt
// back to itself.
#include "smcrypto/hex.h"
#include "smcrypto/sm4_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr size_t kKeySize = 16;
    if (size < kKeySize)
        return 0;
    const std::string key(reinterpret_cast<const char *>(data), kKeySize);
    const std::string rest(reinterpret_cast<const char *>(data) + kKeySize, size - kKeySize);

    SM4DecString(key, rest);
    SM4DecString(reinterpret_cast<const unsigned char *>(key.data()), rest);

    std::vector<unsigned char> bytes(rest.size() / 2 + 1);
    int capacity = static_cast<int>(bytes.size());
    Hex2Bytes(rest, bytes.data(), capacity);

    // The plain text up to its first zero byte comes back whole.
    const std::string plain = rest.substr(0, rest.find('\0'));
    const std::string cipher = SM4EncString(key, plain);
    if (SM4DecString(key, cipher) != plain)
        std::abort();
    if (Bytes2Hex(reinterpret_cast<const unsigned char *>(plain.data()), static_cast<int>(plain.size())).size() !=
        2 * plain.size())
        std::abort();
    return 0;
}
