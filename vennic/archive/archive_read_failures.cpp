#include "vennic/archive/archive_read_failures.h"

#include <QSet>

namespace vennic {
namespace {

QSet<QString> &failures()
{
    static QSet<QString> set;
    return set;
}

QString key(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

}  // namespace

void ArchiveReadFailures::Remember(const QUrl &networkUrl)
{
    failures().insert(key(networkUrl));
}

bool ArchiveReadFailures::Contains(const QUrl &networkUrl)
{
    // Asked for every request: almost always empty, so build no key then.
    const QSet<QString> &set = failures();
    return !set.isEmpty() && set.contains(key(networkUrl));
}

}  // namespace vennic
