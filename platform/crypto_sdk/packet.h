#pragma once

#include "platform/crypto_sdk/business_key.h"

#include <cstddef>
#include <string>

namespace gme_sdk {

// A packet is the version "001" followed by the upper-case hex of: a 16-byte IV, the SM4-CBC
// cipher text of the data padded with PKCS#7, and the HMAC-SM3 under the packet MAC key of
// the length-prefixed version and business id, the IV and the cipher text. The MAC ties the
// packet to its business and key, so a changed or foreign packet is refused, never decrypted
// into garbage.
std::string sealPacket(const BusinessKey &key, const std::string &businessId, const unsigned char *data,
                       size_t length, const unsigned char iv[16]);

// Puts the data of a packet sealed for businessId under key into data; 0, or kBadVersion,
// kBadPacket or kMismatch.
int openPacket(const BusinessKey &key, const std::string &businessId, const std::string &packet,
               std::string &data);

// Compares n bytes in a time that does not depend on where they differ.
bool equalInConstantTime(const unsigned char *a, const unsigned char *b, size_t n);

// The largest data a packet carries (the MAC is computed over an int length).
constexpr size_t kMaxPacketData = (size_t(1) << 30);

}  // namespace gme_sdk
