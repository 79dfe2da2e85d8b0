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
    return failures().contains(key(networkUrl));
}

}  // namespace vennic
