#pragma once
// The hosts whose pages are served from archives, and the folder of asset files.
//
// Filled on the main thread before the first page exists and only read afterwards, so it
// takes no lock.

#include <string>
#include <unordered_map>
#include <utility>

namespace vennic {

// host → (archive path, archive password); the host is compared exactly.
using ResourceFileMap = std::unordered_map<std::wstring, std::pair<std::wstring, std::wstring>>;

// Adds the archive of a host unless the host is already mapped (the first entry wins).
void InsertResourceFileMap(std::wstring host, std::wstring archivePath, std::wstring password);
const ResourceFileMap &GetResourceFileMap();

// The asset root, put in front of asset names unchanged (no separator added). Empty at
// start: asset names are then relative to the working directory.
void SetResourceFileMapping(std::string root);
std::string GetResourceFileMapping();

// Whether archive hosts are answered inside the engine's own request handling, under the
// page's http/https address (the default). Off: every page uses the archive schemes.
void SetArchiveInterceptionEnabled(bool enabled);
bool IsArchiveInterceptionEnabled();

}  // namespace vennic
