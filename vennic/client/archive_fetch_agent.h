#pragma once
// Inside vennic only: the script of the companion (inspector) page that relays the DevTools
// protocol's Fetch domain between the engine and ArchiveInterception.

namespace vennic {

// Runs at document creation in the companion page. It answers every paused request that no
// archive can hold with Fetch.continueRequest itself, and hands the rest to C++ as console
// lines: "hvfetch:" followed by a JSON array [kind, data], kind "ready", "request" or
// "reply". C++ sends protocol messages (JSON text) with hvArchive.send(message) and pushes
// the archives' entry names with hvArchive.setEntries({host: [names]}).
extern const char kArchiveFetchAgent[];
constexpr char kArchiveFetchPrefix[] = "hvfetch:";

}  // namespace vennic
