#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// File names for new downloads. Names are UTF-8.
namespace ebank_ui {

// The longest "(n)" that numbering adds to a name: "(" and a 32-bit count, n <= 2147483647.
constexpr size_t kMaxDownloadNumberBytes = 12;

// Whether the desktop would run a file of this name when a person opens it: a launcher such
// as ".desktop", or an archive the desktop hands to a runtime, ".jar". Judged as the file
// manager may see the name, without letter case and after dropping, in any order, trailing
// dots and blanks and invisible characters (DownloadBaseName).
bool RunsWhenOpened(const std::string &name);

// The suggested name made harmless to keep in a folder a person browses: a name starting with
// "." (hidden, and the form of the shell's and the desktop's own start-up files) starts with
// "_" instead, and a name that RunsWhenOpened gets ".download" added, so opening it shows its
// text instead of running it. An empty name becomes "download".
std::string HarmlessDownloadName(const std::string &suggested);

// The part of a suggested name that can name a file: its last path segment without the
// invisible characters at either end (blanks, control and format characters, variation
// selectors and the other characters that render as nothing), so the rules below see the
// name as a person sees it.
std::string DownloadBaseName(const std::string &suggested);

// The name a download of suggested lands under, before numbering, in at most maxBytes bytes:
// its base name cut to fit, and only then made harmless, so no cut can bring back an extension
// the rules guard; a guard that makes the name too long is kept by a second cut, which keeps
// the name's last extension. Empty when no harmless name fits (too little room for the guard
// or for one character).
std::string SavedDownloadName(const std::string &suggested, size_t maxBytes);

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
