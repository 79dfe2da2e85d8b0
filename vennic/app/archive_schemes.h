#pragma once
// The custom schemes under which archive hosts are served when a page has no archive
// interception (it could not start, or a setting switched it off): a request for an archive
// host is redirected to the same URL under one of these, and its handler serves the entry.

namespace vennic {

constexpr char kArchiveScheme[] = "hvzip";         // hosts reached over http
constexpr char kArchiveSecureScheme[] = "hvzips";  // hosts reached over https

// Registers both schemes with Qt WebEngine: host and port (default 80 and 443), CORS and
// local access allowed, the https twin secure. Must run before the QApplication exists;
// vennic::InitCef does it in the browser process (tests that skip InitCef call it).
void RegisterArchiveSchemes();

// The scheme through which a page's alert, confirm and prompt wait for the client's answer
// (script_dialog_channel.h): secure, reachable from every origin and past a page's content
// security policy. RegisterArchiveSchemes registers it too; a process that loads pages
// without the archive schemes (the engine tests' main) registers it alone, before the
// QApplication exists.
constexpr char kScriptDialogScheme[] = "hvdialog";
void RegisterScriptDialogScheme();

// The scheme of the page shown where the client refused a document (vennic/relay/refusal_page.h):
// no host, no privileges. Registered with the script dialog scheme.
constexpr char kRefusalScheme[] = "hvrefused";

}  // namespace vennic
