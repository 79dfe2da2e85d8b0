#include "vennic/relay/held_navigation.h"

#include "vennic/archive/archive_url.h"

namespace vennic {
namespace {

bool isNetwork(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

int portOf(const QUrl &url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

}  // namespace

QByteArray HeldNavigationReferrer(const QUrl &target, const QUrl &from)
{
    const QUrl source = ToNetworkUrl(from);
    const QUrl destination = ToNetworkUrl(target);
    if (!isNetwork(source) || !isNetwork(destination) || source.host().isEmpty())
        return QByteArray();
    // From https to http nothing is sent.
    if (source.scheme() == QLatin1String("https") && destination.scheme() != QLatin1String("https"))
        return QByteArray();
    const bool sameOrigin = source.scheme() == destination.scheme() && source.host() == destination.host()
                            && portOf(source) == portOf(destination);
    const QUrl referrer = sameOrigin ? source.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment)
                                     : source.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery
                                                       | QUrl::RemoveFragment)
                                           .resolved(QUrl(QStringLiteral("/")));
    return referrer.toEncoded();
}

}  // namespace vennic
