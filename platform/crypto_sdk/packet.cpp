/*
 * Turns data into an encrypted, authenticated packet text and back. sealPacket pads, encrypts,
 * computes the MAC over the result and writes it out as hex; openPacket undoes this, but checks
 * form and MAC before it decrypts anything. Both work in one buffer that starts with the bytes
 * from macHeader, so the MAC covers one unbroken range although the packet omits that header.
 */
#include "platform/crypto_sdk/packet.h"

#include "smcrypto/crypto_detail.h"
#include "smcrypto/hex.h"
#include "smcrypto/hmac_kdf.h"
#include "smcrypto/sm4.h"
#include "platform/crypto_sdk/gme_sdk.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace gme_sdk {

namespace {

constexpr size_t kIvSize = 16;
constexpr size_t kMacSize = 32;
constexpr size_t kVersionLength = sizeof kPacketVersion - 1;

// The length prefixes keep the two texts apart: joined bare, "001" with "23" and "0012" with "3"
// would give the same bytes.
std::vector<unsigned char> macHeader(const std::string &businessId)
{
    std::vector<unsigned char> header;
    appendLengthPrefixed(header, kPacketVersion);
    appendLengthPrefixed(header, businessId);
    return header;
}

}  // namespace

bool equalInConstantTime(const unsigned char *a, const unsigned char *b, size_t n)
{
    unsigned char difference = 0;
    for (size_t i = 0; i < n; ++i)
        difference |= a[i] ^ b[i];
    return difference == 0;
}

std::string sealPacket(const BusinessKey &key, const std::string &businessId, const unsigned char *data,
                       size_t length, const unsigned char iv[16])
{
    // One buffer: the MAC header, IV, cipher text and MAC; the packet is its hex from the IV on.
    std::vector<unsigned char> bytes = macHeader(businessId);
    const size_t ivAt = bytes.size();
    // There is at least one byte of padding, or openPacket could not tell it from data: length 15
    // gives 16, and 16 gives 32. Length 20 gives 32, filled up with 12 bytes of value 12.
    const size_t padded = (length / 16 + 1) * 16;
    bytes.resize(ivAt + kIvSize + padded + kMacSize);
    unsigned char *cipher = bytes.data() + ivAt + kIvSize;
    std::memcpy(bytes.data() + ivAt, iv, kIvSize);
    if (length > 0)
        std::memcpy(cipher, data, length);
    std::memset(cipher + length, static_cast<int>(padded - length), padded - length);

    sm4_context sm4;
    sm4_setkey_enc(&sm4, key.cipherKey.data());
    unsigned char chain[16];
    std::memcpy(chain, iv, sizeof chain);
    sm4_crypt_cbc(&sm4, SM4_ENCRYPT, static_cast<int>(padded), chain, cipher, cipher);
    halvor_crypto_detail::secureWipe(&sm4, sizeof sm4);

    tcm_hmac(bytes.data(), static_cast<int>(ivAt + kIvSize + padded), key.packetMacKey.data(),
             static_cast<unsigned int>(key.packetMacKey.size()), cipher + padded);
    return std::string(kPacketVersion) +
           Bytes2Hex(bytes.data() + ivAt, static_cast<int>(kIvSize + padded + kMacSize));
}

int openPacket(const BusinessKey &key, const std::string &businessId, const std::string &packet, std::string &data)
{
    // A packet shorter than the version fails here too, so the subtraction below cannot wrap
    // around.
    if (packet.compare(0, kVersionLength, kPacketVersion) != 0)
        return kBadVersion;
    const size_t hexLength = packet.size() - kVersionLength;
    // The least a packet holds is 16 + 16 + 32 = 64 bytes, or 128 hex digits, because empty data
    // still fills one block.
    if (hexLength % 2 != 0 || hexLength / 2 < kIvSize + 16 + kMacSize || (hexLength / 2 - kIvSize - kMacSize) % 16 != 0
        || hexLength / 2 > kMaxPacketData + kIvSize + 16 + kMacSize)
        return kBadPacket;
    for (size_t i = kVersionLength; i < packet.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(packet[i])))
            return kBadPacket;
    }

    std::vector<unsigned char> bytes = macHeader(businessId);
    const size_t ivAt = bytes.size();
    int capacity = static_cast<int>(hexLength / 2);
    bytes.resize(ivAt + static_cast<size_t>(capacity));
    Hex2Bytes(packet.substr(kVersionLength), bytes.data() + ivAt, capacity);
    const size_t padded = hexLength / 2 - kIvSize - kMacSize;
    unsigned char *cipher = bytes.data() + ivAt + kIvSize;

    unsigned char mac[kMacSize];
    tcm_hmac(bytes.data(), static_cast<int>(ivAt + kIvSize + padded), key.packetMacKey.data(),
             static_cast<unsigned int>(key.packetMacKey.size()), mac);
    // Checked before decryption, so the padding test below sees only cipher text whose MAC fits
    // this key and business id.
    if (!equalInConstantTime(mac, cipher + padded, kMacSize))
        return kMismatch;

    sm4_context sm4;
    sm4_setkey_dec(&sm4, key.cipherKey.data());
    unsigned char chain[16];
    std::memcpy(chain, bytes.data() + ivAt, sizeof chain);
    sm4_crypt_cbc(&sm4, SM4_DECRYPT, static_cast<int>(padded), chain, cipher, cipher);
    halvor_crypto_detail::secureWipe(&sm4, sizeof sm4);

    const unsigned char pad = cipher[padded - 1];
    // A last byte of 3 requires the last three bytes to be 3. The range test comes first, as a
    // larger value would reach back past the final block.
    bool padOk = pad >= 1 && pad <= 16;
    for (size_t i = padded - (padOk ? pad : 0); padOk && i < padded; ++i)
        padOk = cipher[i] == pad;
    if (!padOk) {
        halvor_crypto_detail::secureWipe(cipher, padded);
        return kBadPacket;
    }
    // data is written only here, so it keeps its old content on an error.
    data.assign(reinterpret_cast<const char *>(cipher), padded - pad);
    halvor_crypto_detail::secureWipe(cipher, padded);
    return kOk;
}

}  // namespace gme_sdk
