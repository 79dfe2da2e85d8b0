#include "vennic/relay/archive_origin_trust.h"

#include "vennic/archive/resource_file_map.h"

#include <QJsonObject>
#include <QString>

namespace vennic {
namespace {

std::function<bool(const QUrl &)> &wholeOriginTrust()
{
    static std::function<bool(const QUrl &)> trusted;
    return trusted;
}

bool &networkDocumentRefusal()
{
    static bool on = true;
    return on;
}

bool isWebScheme(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

}  // namespace

QString ArchiveHostOf(const QUrl &url)
{
    // The engine takes "host." for a host of its own, yet it reaches the same server.
    QString host = url.host().toLower();
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    return host;
}

void SetWholeOriginTrust(std::function<bool(const QUrl &)> trusted)
{
    wholeOriginTrust() = std::move(trusted);
}

bool IsWholeOriginTrusted(const QUrl &url)
{
    return wholeOriginTrust() && wholeOriginTrust()(url);
}

bool ShowsOnlyClientDocuments(const QUrl &url)
{
    // Under the archive schemes, archive pages have an origin of their own.
    if (!IsArchiveInterceptionEnabled() || !isWebScheme(url))
        return false;
    std::pair<std::wstring, std::wstring> archive;
    return FindResourceFile(ArchiveHostOf(url).toStdWString(), archive) && !IsWholeOriginTrusted(url);
}

QJsonArray DocumentAnswerPatterns()
{
    QJsonArray out;
    if (!IsArchiveInterceptionEnabled())
        return out;
    const auto pattern = [&out](const QString &urlPattern) {
        out.append(QJsonObject{{QStringLiteral("urlPattern"), urlPattern},
                               {QStringLiteral("resourceType"), QStringLiteral("Document")},
                               {QStringLiteral("requestStage"), QStringLiteral("Response")}});
    };
    for (const auto &mapped : GetResourceFileMap()) {
        // The engine matches the address text: "*" on both sides of the host takes in userinfo,
        // a port, a trailing dot and whatever follows; more than the host's own addresses may
        // pause, and the relay lets those go on.
        const QString host = QString::fromStdWString(mapped.first);
        pattern(QStringLiteral("http://*") + host + QLatin1Char('*'));
        const bool defaultPortTrusted = IsWholeOriginTrusted(QUrl(QStringLiteral("https://") + host + QLatin1Char('/')));
        if (!defaultPortTrusted) {
            pattern(QStringLiteral("https://*") + host + QLatin1Char('*'));
            continue;
        }
        // Only the forms that leave the trusted origin: another port, or the trailing dot.
        pattern(QStringLiteral("https://*") + host + QStringLiteral(":*"));
        pattern(QStringLiteral("https://*") + host + QStringLiteral(".*"));
    }
    return out;
}

namespace testing {
void SetNetworkDocumentRefusal(bool on)
{
    networkDocumentRefusal() = on;
}
}  // namespace testing

bool RefusesNetworkDocuments()
{
    return networkDocumentRefusal();
}

}  // namespace vennic
