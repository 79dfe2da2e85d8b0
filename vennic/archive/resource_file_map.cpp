#include "vennic/archive/resource_file_map.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace vennic {
namespace {

struct Shared {
    QMutex mutex;
    ResourceFileMap map;
    std::string assetRoot;
    std::function<void()> listener;
};

Shared &shared()
{
    static Shared state;
    return state;
}

std::atomic<bool> &interceptionEnabled()
{
    static std::atomic<bool> enabled{true};
    return enabled;
}

}  // namespace

void InsertResourceFileMap(std::wstring host, std::wstring archivePath, std::wstring password)
{
    std::function<void()> listener;
    {
        QMutexLocker lock(&shared().mutex);
        if (!shared().map.emplace(std::move(host), std::make_pair(std::move(archivePath), std::move(password))).second)
            return;
        listener = shared().listener;
    }
    if (listener)
        listener();
}

ResourceFileMap GetResourceFileMap()
{
    QMutexLocker lock(&shared().mutex);
    return shared().map;
}

bool FindResourceFile(const std::wstring &host, std::pair<std::wstring, std::wstring> &archive)
{
    QMutexLocker lock(&shared().mutex);
    const auto found = shared().map.find(host);
    if (found == shared().map.end())
        return false;
    archive = found->second;
    return true;
}

void SetResourceFileMapListener(std::function<void()> listener)
{
    QMutexLocker lock(&shared().mutex);
    shared().listener = std::move(listener);
}

void SetResourceFileMapping(std::string root)
{
    QMutexLocker lock(&shared().mutex);
    shared().assetRoot = std::move(root);
}

std::string GetResourceFileMapping()
{
    QMutexLocker lock(&shared().mutex);
    return shared().assetRoot;
}

void SetArchiveInterceptionEnabled(bool enabled)
{
    interceptionEnabled() = enabled;
}

bool IsArchiveInterceptionEnabled()
{
    return interceptionEnabled();
}

}  // namespace vennic
