#pragma once
// Inside vennic only: the relay's patterns as the archives stand. An archive host mapped
// late (the home archive, after the start-up download) or an archive replaced while the
// client runs (written beside and renamed into place) changes which paths pause; every page's
// relay follows. Directories are read off the main thread.

#include "vennic/relay/archive_fetch_patterns.h"

#include <QFileSystemWatcher>
#include <QObject>

namespace vennic {

class ArchiveChangeWatcher : public QObject {
    Q_OBJECT
public:
    // The one watcher of the process (main thread).
    static ArchiveChangeWatcher &Instance();

    // Whether the patterns have been worked out once.
    bool known() const { return m_known; }
    const ArchiveFetchPatterns &patterns() const { return m_patterns; }

signals:
    // The patterns were worked out for the first time, or are different now.
    void changed();

private:
    ArchiveChangeWatcher();
    void refresh();
    void watchArchives();

    QFileSystemWatcher m_files;
    ArchiveFetchPatterns m_patterns;
    bool m_known = false;
    bool m_refreshing = false;
    bool m_again = false;
};

}  // namespace vennic
