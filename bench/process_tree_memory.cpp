#include "process_tree_memory.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <unordered_set>
#include <vector>

namespace {

constexpr uint64_t kPresent = 1ULL << 63;
constexpr uint64_t kFrameMask = (1ULL << 55) - 1;

std::vector<qint64> treeOf(qint64 root)
{
    std::multimap<qint64, qint64> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ...": the name may hold blanks and parentheses.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children.emplace(fields[1].toLongLong(), pid);
    }
    std::vector<qint64> tree{root};
    for (size_t i = 0; i < tree.size(); ++i) {
        const auto range = children.equal_range(tree[i]);
        for (auto it = range.first; it != range.second; ++it)
            tree.push_back(it->second);
    }
    return tree;
}

// Adds the frames of pid's resident pages; false when the frames are hidden.
bool addFrames(qint64 pid, std::unordered_set<uint64_t> &frames)
{
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    const int pagemap = ::open(QStringLiteral("/proc/%1/pagemap").arg(pid).toLocal8Bit().constData(), O_RDONLY);
    if (!smaps.open(QIODevice::ReadOnly) || pagemap < 0) {
        if (pagemap >= 0)
            ::close(pagemap);
        return true;  // the process has ended meanwhile
    }
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    bool sawFrame = false, sawPresent = false;
    uint64_t start = 0, end = 0;
    std::vector<uint64_t> entries;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int blank = line.indexOf(' ');
        // A mapping's line starts "start-end perms ..."; its fields' lines start "Name:".
        if (dash > 0 && blank > dash && line.at(blank - 1) != ':') {
            start = line.left(dash).toULongLong(nullptr, 16);
            end = line.mid(dash + 1, blank - dash - 1).toULongLong(nullptr, 16);
            continue;
        }
        // Only mappings with resident pages are read: engines reserve far more than they use.
        if (!line.startsWith("Rss:") || line.mid(4).trimmed().split(' ').value(0).toLongLong() == 0)
            continue;
        const uint64_t pages = (end - start) / pageSize;
        entries.resize(pages);
        const ssize_t read = ::pread(pagemap, entries.data(), pages * sizeof(uint64_t),
                                     static_cast<off_t>(start / pageSize * sizeof(uint64_t)));
        for (ssize_t i = 0; i < read / static_cast<ssize_t>(sizeof(uint64_t)); ++i) {
            if (!(entries[i] & kPresent))
                continue;
            sawPresent = true;
            const uint64_t frame = entries[i] & kFrameMask;
            if (frame) {
                sawFrame = true;
                frames.insert(frame);
            }
        }
    }
    ::close(pagemap);
    return sawFrame || !sawPresent;
}

}  // namespace

qint64 ProcessTreeResidentBytes(qint64 rootPid)
{
    std::unordered_set<uint64_t> frames;
    for (const qint64 pid : treeOf(rootPid)) {
        if (!addFrames(pid, frames))
            return -1;
    }
    return static_cast<qint64>(frames.size()) * ::sysconf(_SC_PAGESIZE);
}
