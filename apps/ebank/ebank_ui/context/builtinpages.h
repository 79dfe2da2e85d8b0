#pragma once

#include <QString>

#include <string>

// Addresses of the built-in error and download pages: plain http on the content
// network's host, served from the archive shipped in the application folder. Set once at
// start by ebank_ui::SetBuiltInPageHost; empty before.
extern std::wstring g_errorPageUrl;
extern std::wstring g_downloadPageUrl;

namespace ebank_ui {

// Fills g_errorPageUrl and g_downloadPageUrl for the content network's host.
void SetBuiltInPageHost(const QString &host);

// True when url names the same page as pageUrl: same scheme, host, port and path; query
// and fragment do not count. An address that merely contains pageUrl (in its query, for
// instance) is another page. False when either is empty or not a valid URL.
bool IsSamePage(const std::wstring &url, const std::wstring &pageUrl);

// The download page, recognised by its address (see IsSamePage). The download records
// are pushed only to such pages, so a foreign page naming the address gets nothing.
bool IsDownloadPageUrl(const std::wstring &url);

// A page of the client's own, served from its archive on the content network's host (http or
// https, under "/halvor/dist/"): the pages that the client opens in its dialog windows.
bool IsBuiltInPageUrl(const std::wstring &url);

}  // namespace ebank_ui
