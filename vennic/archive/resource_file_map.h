#pragma once
// The hosts whose pages are served from archives, and the folder of asset files.
//
// The application maps the content host before its first page and the home archive's host
// once the start-up download has settled, when pages already exist and engine and worker
// threads look hosts up: every access takes the map's lock, and readers get a copy of what
// they need, never a reference into a map that may change.

#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

namespace vennic {

// host → (archive path, archive password); the host is compared exactly.
using ResourceFileMap = std::unordered_map<std::wstring, std::pair<std::wstring, std::wstring>>;

// Adds the archive of a host unless the host is already mapped (the first entry wins). Main
// thread only: the listener is told on it.
void InsertResourceFileMap(std::wstring host, std::wstring archivePath, std::wstring password);
// A copy of the whole map, as it stands now.
ResourceFileMap GetResourceFileMap();
// The archive (path, password) of host; false when the host is not mapped.
bool FindResourceFile(const std::wstring &host, std::pair<std::wstring, std::wstring> &archive);
// Called on the main thread after each insert that added a host (one listener; empty: none).
void SetResourceFileMapListener(std::function<void()> listener);

// The asset root, put in front of asset names unchanged (no separator added). Empty at
// start: asset names are then relative to the working directory.
void SetResourceFileMapping(std::string root);
std::string GetResourceFileMapping();

// Whether archive hosts are answered inside the engine's own request handling, under the
// page's http/https address (the default). Off: every page uses the archive schemes.
void SetArchiveInterceptionEnabled(bool enabled);
bool IsArchiveInterceptionEnabled();

}  // namespace vennic
