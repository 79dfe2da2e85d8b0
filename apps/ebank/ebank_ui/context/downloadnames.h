#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// File names for new downloads. Names are UTF-8.
namespace ebank_ui {

// The suggested name made harmless to keep in a folder a person browses: a name starting with
// "." (hidden, and the form of the shell's and the desktop's own start-up files) starts with
// "_" instead, and a name the desktop would run when opened (a launcher such as ".desktop",
// or an archive the desktop hands to a runtime, ".jar") gets ".download" added, so opening it
// shows its text instead of running it. Extensions count without letter case and trailing
// dots or blanks. An empty name becomes "download".
std::string HarmlessDownloadName(const std::string &suggested);

// The part of a suggested name that can name a file: its last path segment, trimmed of
// blanks, with the invisible characters at its start (format and control characters, a
// zero-width space among them) dropped, so the rules below see the name as a person sees it.
std::string DownloadBaseName(const std::string &suggested);

// The name a download of suggested lands under, before numbering: its base name, cut by fit to
// what the folder and the record hold, and only then made harmless, so no cut can bring back an
// extension the rules guard; a guard that makes the name too long is kept by a second cut,
// which keeps the name's last extension.
std::string SavedDownloadName(const std::string &suggested, const std::function<std::string(const std::string &)> &fit);

// The name a download of suggested gets against the recorded names: when a recorded name
// starts with the suggested name's base (the part before its last "."), the base gets a
// number in brackets one above the highest one recorded, e.g. "report.pdf" becomes
// "report(1).pdf" next to a recorded "report.pdf". A name without "." stays as it is.
std::string RecordedDownloadName(const std::string &suggested, const std::vector<std::string> &recordNames);

// name with "(n)" before its last "." (at the end when it has none).
std::string NumberedDownloadName(const std::string &name, long long n);

// RecordedDownloadName, then, while that name is taken (a file on disk or a running
// download), the first "(n)" form, n = 1, 2, ..., that is neither taken nor recorded.
// Empty when no free name is found within a bounded number of tries.
std::string UniqueDownloadName(const std::string &suggested, const std::vector<std::string> &recordNames,
                               const std::function<bool(const std::string &name)> &taken);

// name cut to at most maxBytes bytes, keeping its extension (from the last ".") and whole
// UTF-8 characters; empty when even the extension does not fit with one character before it.
std::string FitDownloadName(const std::string &name, size_t maxBytes);

}  // namespace ebank_ui
