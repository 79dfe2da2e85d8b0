// Our stand-in for the bank's crypto SDK library: the seven exported functions of the call
// contract in gme_sdk.h, doing real SM4 and HMAC-SM3 work with the client's own SM3/SM4.
// Built as its own shared library beside the client and loaded by file name; nothing else is
// exported.
#include "platform/crypto_sdk/gme_sdk.h"

#include "smcrypto/crypto_detail.h"
#include "smcrypto/hex.h"
#include "smcrypto/hmac_kdf.h"
#include "platform/crypto_sdk/business_registry.h"
#include "platform/crypto_sdk/packet.h"
#include "platform/crypto_sdk/test_hooks.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <new>
#include <sys/random.h>

using namespace gme_sdk;

namespace {

// Guards the registry and the keys it hands out: a BusinessKey pointer is used only while this
// lock is held, so a key setup on another thread cannot change it midway. The hooks' own mutex may
// be taken inside this one, not the other way round.
std::mutex g_mutex;

BusinessRegistry &registry()
{
    static BusinessRegistry businesses;
    return businesses;
}

bool isText(const char *text)
{
    return text && *text;
}

// getrandom may deliver fewer bytes than asked for, so the loop advances by what came until the
// buffer is full.
bool randomBytes(unsigned char *out, size_t length)
{
    while (length > 0) {
        const ssize_t n = getrandom(out, length, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        out += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// Hands text to the caller as a zero-terminated copy that sse_out_data_st_cleanup frees.
int giveOut(const std::string &text, SdkOutData *out)
{
    // The record stays as the caller zeroed it, so success comes with null data.
    if (test_hooks::nullOutput())
        return kOk;
    // Empty text still gets a one-byte copy, so data is non-null with size 0. The nothrow form
    // turns a failed allocation into an error number instead of an exception.
    char *copy = new (std::nothrow) char[text.size() + 1];
    if (!copy)
        return kNoMemory;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    out->data = copy;
    out->size = text.size();
    return kOk;
}

int hmacOf(const BusinessKey &key, const char *data, size_t length, unsigned char mac[32])
{
    // tcm_hmac takes the length as an int, and 2147483648 would not survive the cast below.
    if (length > static_cast<size_t>(INT_MAX))
        return kBadArgument;
    tcm_hmac(reinterpret_cast<const unsigned char *>(data), static_cast<int>(length), key.hmacKey.data(),
             static_cast<unsigned int>(key.hmacKey.size()), mac);
    return kOk;
}

}  // namespace

GME_SDK_EXPORT int sse_api_mac_init(const char *businessId, const char *dataFolder)
{
    int forced = 0;
    // The hook comes before the argument checks, so a forced result is answered even for bad
    // arguments.
    if (test_hooks::forcedResult("sse_api_mac_init", &forced))
        return forced;
    if (!isText(businessId) || !isText(dataFolder))
        return kBadArgument;
    std::lock_guard<std::mutex> lock(g_mutex);
    return registry().initialise(businessId, dataFolder);
}

GME_SDK_EXPORT int sse_gme_business_key_setup(const char *businessId, const char *keyVersion, const char *token)
{
    int forced = 0;
    if (test_hooks::forcedResult("sse_gme_business_key_setup", &forced))
        return forced;
    if (!isText(businessId) || !isText(keyVersion) || !isText(token))
        return kBadArgument;
    std::lock_guard<std::mutex> lock(g_mutex);
    return registry().setUpKey(businessId, keyVersion, token);
}

GME_SDK_EXPORT int sse_gme2_business_key_enc(const char *businessId, const char *version, const char *data,
                                         uint64_t length, int /*flags*/, SdkOutData *out)
{
    int forced = 0;
    if (test_hooks::forcedResult("sse_gme2_business_key_enc", &forced))
        return forced;
    // Null data is fine with length 0, which seals as one block of padding. The length is checked
    // while still 64 bits wide, before it is narrowed for sealPacket.
    if (!isText(businessId) || !version || !out || (!data && length > 0) || length > kMaxPacketData)
        return kBadArgument;
    if (std::strcmp(version, kPacketVersion) != 0)
        return kBadVersion;
    unsigned char iv[16];
    // A fresh IV for each packet makes equal data encrypt differently. It is drawn before the
    // lock, so a wait for random bytes does not hold up other calls.
    if (!randomBytes(iv, sizeof iv))
        return kNoRandom;
    std::lock_guard<std::mutex> lock(g_mutex);
    const BusinessKey *key = registry().key(businessId);
    if (!key)
        return kNoBusinessKey;
    return giveOut(sealPacket(*key, businessId, reinterpret_cast<const unsigned char *>(data),
                              static_cast<size_t>(length), iv),
                   out);
}

GME_SDK_EXPORT int sse_gme2_business_key_dec(const char *businessId, const char *packet, SdkOutData *out)
{
    int forced = 0;
    if (test_hooks::forcedResult("sse_gme2_business_key_dec", &forced))
        return forced;
    if (!isText(businessId) || !isText(packet) || !out)
        return kBadArgument;
    std::lock_guard<std::mutex> lock(g_mutex);
    const BusinessKey *key = registry().key(businessId);
    if (!key)
        return kNoBusinessKey;
    std::string plain;
    int result = openPacket(*key, businessId, packet, plain);
    if (result == kOk)
        result = giveOut(plain, out);
    // Clears the local plain text once giveOut has copied it; if openPacket failed, plain is still
    // empty. The caller's copy is wiped by sse_out_data_st_cleanup.
    halvor_crypto_detail::secureWipe(&plain[0], plain.size());
    return result;
}

GME_SDK_EXPORT int gme_sm3_hmac(const char *data, int32_t length, char *mac)
{
    int forced = 0;
    if (test_hooks::forcedResult("gme_sm3_hmac", &forced))
        return forced;
    if (!mac || length < 0 || (!data && length > 0))
        return kBadArgument;
    std::lock_guard<std::mutex> lock(g_mutex);
    const BusinessKey *key = registry().hmacKey();
    if (!key)
        return kNoBusinessKey;
    unsigned char digest[32];
    // The result can be dropped: length is not negative and fits an int, so hmacOf has nothing to
    // refuse.
    hmacOf(*key, data, static_cast<size_t>(length), digest);
    const std::string hex = Bytes2Hex(digest, sizeof digest);
    // 32 digest bytes become 64 hex digits and a terminator, 65 of the 256 bytes the caller
    // provides.
    std::memcpy(mac, hex.c_str(), hex.size() + 1);
    return kOk;
}

#ifndef GME_SDK_WITHOUT_HMAC_VERIFY
GME_SDK_EXPORT int gme_sm3_hmac_verify(const char *data, uint64_t length, const char *mac)
{
    int forced = 0;
    if (test_hooks::forcedResult("gme_sm3_hmac_verify", &forced))
        return forced;
    if (!isText(mac) || (!data && length > 0))
        return kBadArgument;
    // Hex in either case, exactly one digest long.
    unsigned char expected[32];
    int capacity = sizeof expected;
    // A text of the wrong form counts as a mismatch, not as a bad argument. 64 digits decode to
    // exactly the 32 bytes of expected, so decoding cannot overrun it.
    if (std::strlen(mac) != 64 || std::strspn(mac, "0123456789abcdefABCDEF") != 64)
        return kMismatch;
    Hex2Bytes(mac, expected, capacity);
    std::lock_guard<std::mutex> lock(g_mutex);
    const BusinessKey *key = registry().hmacKey();
    if (!key)
        return kNoBusinessKey;
    unsigned char digest[32];
    const int result = hmacOf(*key, data, static_cast<size_t>(length), digest);
    if (result != kOk)
        return result;
    return equalInConstantTime(digest, expected, sizeof digest) ? kOk : kMismatch;
}
#endif

GME_SDK_EXPORT int sse_out_data_st_cleanup(SdkOutData *out)
{
    test_hooks::countCleanup();
    if (!out)
        return kBadArgument;
    if (out->data) {
        // Relies on size being as giveOut set it. The memory came from new[] in this library, so
        // it has to be released here and not by the caller.
        halvor_crypto_detail::secureWipe(out->data, static_cast<size_t>(out->size));
        delete[] out->data;
    }
    // With both fields zeroed, a second call finds nothing to free.
    out->data = nullptr;
    out->size = 0;
    return kOk;
}
