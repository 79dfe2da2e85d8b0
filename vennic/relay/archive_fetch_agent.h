#pragma once
// Inside vennic only: the script of the companion (inspector) page that relays the DevTools
// protocol's Fetch domain between the engine and ArchiveInterception.

namespace vennic {

// Runs at document creation in the companion page. It hands every paused request, and the
// reply to each command C++ waits for, to C++ as console lines: "hvfetch:" followed by a
// JSON array [kind, data], kind "ready", "request" (with the request's resource type and
// frame) or "reply" (with the command's error text or result). C++ decides each request from
// the archives' directories in memory, which follow a replaced archive at once, and sends
// protocol messages (JSON text) with hvArchive.send(message, replyId), replyId the
// message's id when its reply is awaited (0: none).
extern const char kArchiveFetchAgent[];
constexpr char kArchiveFetchPrefix[] = "hvfetch:";

}  // namespace vennic
