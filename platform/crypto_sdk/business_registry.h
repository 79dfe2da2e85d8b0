#pragma once

#include "platform/crypto_sdk/business_key.h"

#include <map>
#include <memory>
#include <string>

namespace gme_sdk {

// The library's state: the businesses initialised, each with its data folder and, once set
// up, its business key. Keys stay in memory; the data folder holds one record per business
// ("<hex of business id>.state", owner-only) with its key version and key check value, never
// a key or token. Not thread-safe: the exported functions hold one lock around it.
class BusinessRegistry
{
public:
    // Makes the data folder (with missing parents) and records the business; kOk or kDataFolder.
    // A business key already set up stays.
    int initialise(const std::string &businessId, const std::string &dataFolder);
    // Derives and installs the business key and records it; kOk, kNotInitialised or kDataFolder.
    // It becomes the key of the HMAC functions.
    int setUpKey(const std::string &businessId, const std::string &keyVersion, const std::string &token);
    // The business's key; null before setUpKey.
    const BusinessKey *key(const std::string &businessId) const;
    // The key set up last; null before any.
    const BusinessKey *hmacKey() const;

private:
    struct Business
    {
        std::string dataFolder;
        std::unique_ptr<BusinessKey> key;
    };
    static bool writeRecord(const std::string &businessId, const Business &business);

    std::map<std::string, Business> m_businesses;
    const BusinessKey *m_hmacKey = nullptr;
};

}  // namespace gme_sdk
