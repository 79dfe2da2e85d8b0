#include "vennic/archive/resource_file_map.h"

namespace vennic {
namespace {

ResourceFileMap &fileMap()
{
    static ResourceFileMap map;
    return map;
}

std::string &assetRoot()
{
    static std::string root;
    return root;
}

bool &interceptionEnabled()
{
    static bool enabled = true;
    return enabled;
}

}  // namespace

void InsertResourceFileMap(std::wstring host, std::wstring archivePath, std::wstring password)
{
    fileMap().emplace(std::move(host), std::make_pair(std::move(archivePath), std::move(password)));
}

const ResourceFileMap &GetResourceFileMap()
{
    return fileMap();
}

void SetResourceFileMapping(std::string root)
{
    assetRoot() = std::move(root);
}

std::string GetResourceFileMapping()
{
    return assetRoot();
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
