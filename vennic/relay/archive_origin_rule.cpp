/*
 * Decides whether an origin mapped to an archive may show a document from the network, and builds
 * the patterns that pause such answers. The per-URL check and the pattern list both ask one
 * process-wide predicate, so a list built earlier does not follow a later SetWholeOriginTrust.
 * Judging an answer's headers uses neither that predicate nor the archive map.
 */
#include "vennic/relay/archive_origin_rule.h"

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

bool isWebScheme(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// The first header of that name wins, compared without case; an absent one gives an empty string,
// the same as an empty value.
QString headerValue(const QJsonArray &headers, const QLatin1String &name)
{
    for (const QJsonValue &header : headers) {
        const QJsonObject pair = header.toObject();
        if (pair.value(QStringLiteral("name")).toString().compare(name, Qt::CaseInsensitive) == 0)
            return pair.value(QStringLiteral("value")).toString().trimmed();
    }
    return QString();
}

// Types whose documents run script, or that the engine sniffs into such a type when none is given.
bool runsScript(const QString &contentType)
{
    // Parameters and case are dropped first: "TEXT/HTML; charset=utf-8" is compared as
    // "text/html".
    const QString type = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    static const QStringList sniffed = {"", "unknown/unknown", "application/unknown", "*/*"};
    return sniffed.contains(type) || type == QLatin1String("text/html") || type.startsWith(QLatin1String("multipart/"))
           || type.endsWith(QLatin1String("xml"));
}

}  // namespace

void SetWholeOriginTrust(std::function<bool(const QUrl &)> trusted)
{
    wholeOriginTrust() = std::move(trusted);
}

bool IsWholeOriginTrusted(const QUrl &url)
{
    // Calling an empty std::function throws, so the unset predicate is tested first.
    return wholeOriginTrust() && wholeOriginTrust()(url);
}

bool ShowsOnlyClientDocuments(const QUrl &url)
{
    // Under the archive schemes, archive pages have an origin of their own.
    if (!IsArchiveInterceptionEnabled() || !isWebScheme(url))
        return false;
    std::pair<std::wstring, std::wstring> archive;
    // The archive is looked up by host alone; scheme and port count only in the trust predicate,
    // which gets the whole URL.
    return FindResourceFile(url.host().toStdWString(), archive) && !IsWholeOriginTrusted(url);
}

bool AnswerRunsNoScript(const QJsonArray &headers)
{
    // Tested before the type, so text/html sent as "attachment; filename=..." still goes on.
    if (headerValue(headers, QLatin1String("Content-Disposition")).startsWith(QLatin1String("attachment"),
                                                                             Qt::CaseInsensitive))
        return true;
    return !runsScript(headerValue(headers, QLatin1String("Content-Type")));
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
        const QString host = QString::fromStdWString(mapped.first);
        for (const char *scheme : {"http", "https"}) {
            const QString origin = QLatin1String(scheme) + QStringLiteral("://") + host;
            if (!IsWholeOriginTrusted(QUrl(origin + QLatin1Char('/'))))
                pattern(origin + QStringLiteral("/*"));
            // Another port is written in the address; "?" per digit keeps the match inside it.
            QString withPort = origin + QLatin1Char(':');
            for (int digits = 1; digits <= 5; ++digits)
                pattern((withPort += QLatin1Char('?')) + QStringLiteral("/*"));
        }
    }
    return out;
}

}  // namespace vennic
