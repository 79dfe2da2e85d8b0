#include "platform/crypto_sdk/business_key.h"

#include "smcrypto/crypto_detail.h"
#include "smcrypto/hex.h"
#include "smcrypto/hmac_kdf.h"
#include "smcrypto/sm3.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace gme_sdk {

using halvor_crypto_detail::secureWipe;

void appendLengthPrefixed(std::vector<unsigned char> &z, const std::string &text)
{
    const uint32_t n = static_cast<uint32_t>(text.size());
    const unsigned char length[4] = {static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
                                      static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)};
    z.insert(z.end(), length, length + 4);
    z.insert(z.end(), text.begin(), text.end());
}

BusinessKey::BusinessKey(const std::string &businessId, const std::string &version, const std::string &token)
    : keyVersion(version)
{
    std::vector<unsigned char> z;
    appendLengthPrefixed(z, businessId);
    appendLengthPrefixed(z, version);
    appendLengthPrefixed(z, token);
    unsigned char derived[kDerivedSize];
    tcm_kdf(derived, kDerivedSize, z.data(), static_cast<int>(z.size()));
    std::memcpy(cipherKey.data(), derived, cipherKey.size());
    std::memcpy(packetMacKey.data(), derived + 16, packetMacKey.size());
    std::memcpy(hmacKey.data(), derived + 48, hmacKey.size());
    secureWipe(derived, sizeof derived);
    secureWipe(z.data(), z.size());
}

BusinessKey::~BusinessKey()
{
    secureWipe(cipherKey.data(), cipherKey.size());
    secureWipe(packetMacKey.data(), packetMacKey.size());
    secureWipe(hmacKey.data(), hmacKey.size());
}

std::string BusinessKey::checkValue() const
{
    unsigned char all[kDerivedSize];
    std::memcpy(all, cipherKey.data(), 16);
    std::memcpy(all + 16, packetMacKey.data(), 32);
    std::memcpy(all + 48, hmacKey.data(), 32);
    unsigned char digest[32];
    SM3(all, kDerivedSize, digest);
    secureWipe(all, sizeof all);
    return Bytes2Hex(digest, 8);
}

}  // namespace gme_sdk
