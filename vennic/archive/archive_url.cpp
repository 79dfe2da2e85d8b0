#include "vennic/archive/archive_url.h"

#include "vennic/app/archive_schemes.h"

namespace vennic {
namespace {

QUrl withScheme(QUrl url, const QString &scheme)
{
    url.setScheme(scheme);
    return url;
}

}  // namespace

QUrl ToArchiveUrl(const QUrl &networkUrl)
{
    const QString scheme = networkUrl.scheme();
    if (scheme == QLatin1String("http"))
        return withScheme(networkUrl, QString::fromLatin1(kArchiveScheme));
    if (scheme == QLatin1String("https"))
        return withScheme(networkUrl, QString::fromLatin1(kArchiveSecureScheme));
    return networkUrl;
}

QUrl ToNetworkUrl(const QUrl &url)
{
    const QString scheme = url.scheme();
    if (scheme == QLatin1String(kArchiveScheme))
        return withScheme(url, QStringLiteral("http"));
    if (scheme == QLatin1String(kArchiveSecureScheme))
        return withScheme(url, QStringLiteral("https"));
    return url;
}

QString NetworkOrigin(const QUrl &url)
{
    const QUrl network = ToNetworkUrl(url);
    if (network.host().isEmpty())
        return QString();
    return network.scheme() + QStringLiteral("://") + network.host() + QLatin1Char(':')
        + QString::number(network.port(network.scheme() == QLatin1String("https") ? 443 : 80));
}

bool IsArchiveUrl(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String(kArchiveScheme) || scheme == QLatin1String(kArchiveSecureScheme);
}

QString ToNetworkUrlText(const QString &url)
{
    if (!url.startsWith(QLatin1String("hvzip")))
        return url;
    return ToNetworkUrl(QUrl(url)).toString();
}

}  // namespace vennic
