#pragma once
// The guarded origins' first line where no relay sees the answer (archive_origin_trust.h): a
// frame's navigation, an <object> or <embed>, and a window whose relay does not run.

#include <QUrl>

namespace vennic {

class ArchiveInterception;

enum class NavigationKind { MainFrame, SubFrame, Object, Other };

// Whether the request for target (where it goes, after the request policy), of kind, from a page
// whose relay is relay (null when it has none), is a network document on a guarded origin that
// must be refused before it leaves. A window's answer is left to its relay when that runs; an
// archive entry the relay answers itself is the client's.
bool RefusesNetworkDocument(const ArchiveInterception *relay, NavigationKind kind, const QUrl &target);

}  // namespace vennic
