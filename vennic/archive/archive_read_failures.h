#pragma once
// Network URLs (http/https form) that the archive could not answer after the request policy
// had sent them there. They go to the network from then on, so no request can loop between
// the archive scheme and the network. Main thread only.

#include <QUrl>

namespace vennic {

class ArchiveReadFailures {
public:
    static void Remember(const QUrl &networkUrl);
    static bool Contains(const QUrl &networkUrl);
};

}  // namespace vennic
