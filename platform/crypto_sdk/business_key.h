#pragma once

#include <array>
#include <string>
#include <vector>

namespace gme_sdk {

// The keys of one business, derived with the SM3 key derivation from the business id, the key
// version and the key token, each length-prefixed (4 bytes, big-endian) so that no two
// triples give the same input: 16 bytes SM4 key, 32 bytes packet MAC key, 32 bytes HMAC key.
struct BusinessKey
{
    static constexpr int kDerivedSize = 80;

    BusinessKey(const std::string &businessId, const std::string &keyVersion, const std::string &token);
    ~BusinessKey();
    BusinessKey(const BusinessKey &) = delete;
    BusinessKey &operator=(const BusinessKey &) = delete;

    // 16 upper-case hex digits that name the key without revealing it: the start of the SM3
    // digest of the derived bytes.
    std::string checkValue() const;

    std::string keyVersion;
    std::array<unsigned char, 16> cipherKey{};
    std::array<unsigned char, 32> packetMacKey{};
    std::array<unsigned char, 32> hmacKey{};
};

// Appends the text's length (4 bytes, big-endian) and its bytes.
void appendLengthPrefixed(std::vector<unsigned char> &bytes, const std::string &text);

}  // namespace gme_sdk
