#pragma once
// Inside vennic only: which requests of the archive hosts the relay pauses. Only paths an
// archive (or the asset folder and background media) can answer pause, named by the
// archives' own top-level entries per host, so the hosts' other requests never wait for it.

#include <QHash>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace vennic {

class ArchiveFetchPatterns {
public:
    // The patterns of every mapped host whose archive is present, as the archives are now.
    // Reads archive directories (or their copies in memory): not on the main thread.
    static ArchiveFetchPatterns Current();
    // For hosts and their archives' top-level names (see ArchiveTopLevelNames).
    explicit ArchiveFetchPatterns(QHash<QString, QStringList> topLevelByHost = {});

    // The patterns of the protocol's Fetch.enable, each as {"urlPattern": ...}.
    QJsonArray patterns() const;
    bool empty() const { return m_names.isEmpty(); }
    // Whether a request for url pauses under these patterns (the engine's own match).
    bool covers(const QUrl &url) const;
    bool operator==(const ArchiveFetchPatterns &other) const { return m_names == other.m_names; }
    bool operator!=(const ArchiveFetchPatterns &other) const { return !(*this == other); }

private:
    QHash<QString, QStringList> m_names;
};

}  // namespace vennic
