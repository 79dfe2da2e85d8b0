// The call contract of the crypto SDK library that the client loads at run time by file name
// and never links: the seven exported functions, their output record and the error numbers
// of our own stand-in library (libGM-Dyld-mac.so, built beside the client). The client's
// loader binds the functions through the pointer types below.
//
// Every text is a zero-terminated byte string (UTF-8 where it comes from a page). Every
// function answers 0 on success and an error number otherwise.
#pragma once

#include <cstdint>

// How the library marks what it exports; it is built with everything else hidden.
#define GME_SDK_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {

// Output of the encrypt and decrypt calls. The caller zeroes both fields before the call and
// hands the record to sse_out_data_st_cleanup afterwards; data is zero-terminated text.
struct SdkOutData
{
    char *data;
    uint64_t size;  // bytes of data, terminator not counted
};

}  // extern "C"

namespace gme_sdk {

// The library is ready for the business id; its state lives in the data folder.
using ApiInit = int (*)(const char *businessId, const char *dataFolder);
// Installs the business key that business id, key version and key token name.
using BusinessKeySetup = int (*)(const char *businessId, const char *keyVersion, const char *token);
// Encrypts length bytes of data under the business key into out (a packet text).
using BusinessKeyEncrypt = int (*)(const char *businessId, const char *version, const char *data,
                                   uint64_t length, int flags, SdkOutData *out);
// Decrypts a packet text of the business key into out (the plain text).
using BusinessKeyDecrypt = int (*)(const char *businessId, const char *packet, SdkOutData *out);
// Writes the SM3-HMAC of length bytes as zero-terminated text into mac (256 bytes).
using Sm3Hmac = int (*)(const char *data, int32_t length, char *mac);
// 0 when mac is the SM3-HMAC of length bytes of data.
using Sm3HmacVerify = int (*)(const char *data, uint64_t length, const char *mac);
// Releases what encrypt or decrypt put into out and zeroes it.
using OutDataCleanup = int (*)(SdkOutData *out);

// Size of the HMAC output buffer the caller provides.
constexpr int kHmacBufferSize = 256;
// The one packet version this library writes and reads.
constexpr char kPacketVersion[] = "001";

// Error numbers of our stand-in library.
enum Error : int {
    kOk = 0,
    kBadArgument = 1001,      // a null or empty text, a null record, a negative or too large length
    kNotInitialised = 1002,   // no sse_api_mac_init for the business id
    kNoBusinessKey = 1003,    // no business key installed (for the business id)
    kDataFolder = 1004,       // the data folder cannot be created or written
    kBadVersion = 1005,       // a packet version other than kPacketVersion
    kBadPacket = 1006,        // a packet that is not of the form the library writes
    kMismatch = 1007,         // a packet or HMAC that does not belong to the key and data
    kNoMemory = 1008,
    kNoRandom = 1009,         // the system gave no random bytes
};

}  // namespace gme_sdk
