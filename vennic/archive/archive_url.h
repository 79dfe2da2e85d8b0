#pragma once
// Pages of archive hosts are served under custom schemes (Qt lets no handler take http or
// https): hvzip for http hosts, hvzips for https hosts, with host, path and query kept.

#include <QUrl>

namespace vennic {

// http → hvzip, https → hvzips; other URLs unchanged.
QUrl ToArchiveUrl(const QUrl &networkUrl);
// hvzip → http, hvzips → https; other URLs unchanged.
QUrl ToNetworkUrl(const QUrl &url);
bool IsArchiveUrl(const QUrl &url);
// The same for URL text.
QString ToNetworkUrlText(const QString &url);
// The origin of url as "scheme://host:port", the archive schemes read as the network's and the
// scheme's own port spelled out; empty for an opaque or missing origin.
QString NetworkOrigin(const QUrl &url);

}  // namespace vennic
