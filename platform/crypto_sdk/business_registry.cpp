#include "platform/crypto_sdk/business_registry.h"

#include "smcrypto/hex.h"
#include "platform/crypto_sdk/gme_sdk.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace gme_sdk {

namespace {

// Writes the whole file through a temporary beside it, readable by the owner only.
bool writeFileWhole(const std::string &path, const std::string &text)
{
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    const bool ok = written == text.size() && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

int BusinessRegistry::initialise(const std::string &businessId, const std::string &dataFolder)
{
    std::error_code error;
    std::filesystem::create_directories(dataFolder, error);
    if (error || !std::filesystem::is_directory(dataFolder, error))
        return kDataFolder;
    Business &business = m_businesses[businessId];
    business.dataFolder = dataFolder;
    return writeRecord(businessId, business) ? kOk : kDataFolder;
}

int BusinessRegistry::setUpKey(const std::string &businessId, const std::string &keyVersion, const std::string &token)
{
    const auto found = m_businesses.find(businessId);
    if (found == m_businesses.end())
        return kNotInitialised;
    Business &business = found->second;
    std::unique_ptr<BusinessKey> previous = std::move(business.key);
    business.key.reset(new BusinessKey(businessId, keyVersion, token));
    if (!writeRecord(businessId, business)) {
        business.key = std::move(previous);
        return kDataFolder;
    }
    m_hmacKey = business.key.get();
    return kOk;
}

const BusinessKey *BusinessRegistry::key(const std::string &businessId) const
{
    const auto found = m_businesses.find(businessId);
    return found == m_businesses.end() ? nullptr : found->second.key.get();
}

const BusinessKey *BusinessRegistry::hmacKey() const
{
    return m_hmacKey;
}

bool BusinessRegistry::writeRecord(const std::string &businessId, const Business &business)
{
    std::string record = "businessId=" + businessId + "\n";
    if (business.key)
        record += "keyVersion=" + business.key->keyVersion + "\nkeyCheck=" + business.key->checkValue() + "\n";
    const std::string name = Bytes2Hex(reinterpret_cast<const unsigned char *>(businessId.data()),
                                       static_cast<int>(businessId.size()));
    return writeFileWhole(business.dataFolder + "/" + name + ".state", record);
}

}  // namespace gme_sdk
