/*
 * Keeps the relay's fetch patterns in step with the archives on disk. A file system event or a
 * change of the resource file map leads to refresh(), which renews the watches, has the patterns
 * read on a worker and emits changed() when the result differs. One read runs at a time.
 */
#include "vennic/relay/archive_change_watcher.h"

#include "vennic/archive/off_main_thread.h"
#include "vennic/archive/resource_file_map.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

namespace vennic {

ArchiveChangeWatcher &ArchiveChangeWatcher::Instance()
{
    // The application owns the watcher and may delete it; the QPointer then reads null instead of
    // dangling.
    static QPointer<ArchiveChangeWatcher> watcher;
    if (!watcher)
        watcher = new ArchiveChangeWatcher;
    return *watcher;
}

ArchiveChangeWatcher::ArchiveChangeWatcher() : QObject(QCoreApplication::instance())
{
    connect(&m_files, &QFileSystemWatcher::fileChanged, this, &ArchiveChangeWatcher::refresh);
    connect(&m_files, &QFileSystemWatcher::directoryChanged, this, &ArchiveChangeWatcher::refresh);
    QPointer<ArchiveChangeWatcher> self(this);
    SetResourceFileMapListener([self] {
        if (self)
            self->refresh();
    });
    refresh();
}

void ArchiveChangeWatcher::watchArchives()
{
    // A file renamed into place is another file: its folder is watched too, and the file
    // again each time.
    QStringList paths;
    for (const auto &mapped : GetResourceFileMap()) {
        const QFileInfo archive(QString::fromStdWString(mapped.second.first));
        paths << archive.absolutePath();
        if (archive.exists())
            paths << archive.absoluteFilePath();
    }
    paths.removeDuplicates();
    const QStringList watched = m_files.files() + m_files.directories();
    for (const QString &path : paths) {
        if (!watched.contains(path))
            m_files.addPath(path);
    }
}

void ArchiveChangeWatcher::refresh()
{
    watchArchives();
    if (m_refreshing) {
        // The running read may already be past the archive that changed, so one more follows it:
        // three events during a read cause one further read.
        m_again = true;
        return;
    }
    m_refreshing = true;
    RunOffMainThread<ArchiveFetchPatterns>(
        this, [] { return ArchiveFetchPatterns::Current(); },
        [this](ArchiveFetchPatterns &patterns) {
            m_refreshing = false;
            // The first result counts as different even when empty, since it would equal the
            // initial m_patterns and go unannounced.
            const bool different = !m_known || patterns != m_patterns;
            m_known = true;
            m_patterns = std::move(patterns);
            if (m_again) {
                m_again = false;
                refresh();
            }
            if (different)
                emit changed();
        });
}

}  // namespace vennic
