#pragma once
// The custom schemes under which archive hosts are served: a request for an archive host
// is redirected to the same URL under one of these, and its handler serves the entry.

namespace vennic {

constexpr char kArchiveScheme[] = "hvzip";         // hosts reached over http
constexpr char kArchiveSecureScheme[] = "hvzips";  // hosts reached over https

}  // namespace vennic
