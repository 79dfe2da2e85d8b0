#pragma once
// Inside vennic only: a page's navigation that was held back (until cache clearing or archive
// interception is ready) is issued again by the client, which would lose what the engine sends
// for a page's own navigation.

#include <QUrl>
#include <QWebEngineHttpRequest>

namespace vennic {

// The request for target as the document at from would have asked for it: with the Referer
// that the engine's default policy (strict-origin-when-cross-origin) gives. from empty: a load
// the client or the user started, without one.
QWebEngineHttpRequest HeldNavigationRequest(const QUrl &target, const QUrl &from);

}  // namespace vennic
