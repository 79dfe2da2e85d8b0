#include "vennic/relay/archive_fetch_patterns.h"

#include "vennic/archive/archive_entry_names.h"
#include "vennic/archive/request_dump_resource_provider.h"
#include "vennic/archive/resource_file_map.h"

#include <QJsonObject>

namespace vennic {
namespace {

// What the provider answers from outside the archive, whatever it holds: the asset folder's
// prefix (the character after it is skipped, so it may be anything) and the background media,
// named anywhere in a path.
const QLatin1String kAssetPrefix("_hv_assets");
const QLatin1String kBackgroundMedia[] = {QLatin1String("client_background.mp4"),
                                          QLatin1String("client_background.png")};

// name with the pattern language's wildcards taken literally.
QString literal(const QString &name)
{
    QString out;
    out.reserve(name.size() + 4);
    for (const QChar c : name) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

}  // namespace

ArchiveFetchPatterns ArchiveFetchPatterns::Current()
{
    QHash<QString, QStringList> names;
    for (const auto &mapped : GetResourceFileMap()) {
        const QStringList topLevel = ArchiveTopLevelNames(mapped.second.first);
        if (!topLevel.isEmpty())
            names.insert(QString::fromStdWString(mapped.first), topLevel);
    }
    return ArchiveFetchPatterns(std::move(names));
}

ArchiveFetchPatterns::ArchiveFetchPatterns(QHash<QString, QStringList> topLevelByHost)
    : m_names(std::move(topLevelByHost))
{
}

QJsonArray ArchiveFetchPatterns::patterns() const
{
    QJsonArray out;
    for (auto host = m_names.constBegin(); host != m_names.constEnd(); ++host) {
        // A default port is left out of the request's address, any other written in it. A
        // wildcard would match across the path too, so a port is matched digit by digit.
        QStringList origins;
        for (const char *scheme : {"http", "https"}) {
            QString origin = QLatin1String(scheme) + QStringLiteral("://") + literal(host.key());
            origins << origin;
            origin += QLatin1Char(':');
            for (int digits = 1; digits <= 5; ++digits)
                origins << (origin += QLatin1Char('?'));
        }
        QStringList paths;
        for (const QString &name : host.value()) {
            if (name.endsWith(QLatin1Char('/'))) {
                paths << literal(name) + QLatin1Char('*');
            } else {
                paths << literal(name) << literal(name) + QStringLiteral("\\?*");
            }
        }
        paths << kAssetPrefix + QLatin1Char('*');
        for (const QLatin1String &medium : kBackgroundMedia)
            paths << QLatin1Char('*') + medium + QLatin1Char('*');
        for (const QString &origin : origins) {
            for (const QString &path : paths)
                out.append(QJsonObject{{QStringLiteral("urlPattern"), QString(origin + QLatin1Char('/') + path)}});
        }
    }
    return out;
}

bool ArchiveFetchPatterns::covers(const QUrl &url) const
{
    const auto names = m_names.constFind(url.host());
    if (names == m_names.constEnd())
        return false;
    const QString path = RequestDumpResourceProvider::EntryName(url);
    if (path.startsWith(kAssetPrefix))
        return true;
    for (const QLatin1String &medium : kBackgroundMedia) {
        if (path.contains(medium))
            return true;
    }
    for (const QString &name : *names) {
        if (name.endsWith(QLatin1Char('/')) ? path.startsWith(name) : path == name)
            return true;
    }
    return false;
}

}  // namespace vennic
