#pragma once

#include <QUrl>

#include <functional>

namespace ebank_ui {

// Hands a URL (a local file or folder, a web address) to whatever opens it: the system's
// handler (QDesktopServices, which runs xdg-open) unless a test has put its own in place.
// Answers whether the handler took the URL.
using UrlOpener = std::function<bool(const QUrl &url)>;

// Opens url through the current opener; an empty or invalid url is refused (false).
bool OpenUrl(const QUrl &url);

// Makes opener the one OpenUrl uses and returns the one it replaced (empty when the
// system's was in use). An empty opener puts the system's back.
UrlOpener SetUrlOpener(UrlOpener opener);

}  // namespace ebank_ui
