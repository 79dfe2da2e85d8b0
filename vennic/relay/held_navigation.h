#pragma once
// Inside vennic only: a page's navigation that was held back (until cache clearing or archive
// interception is ready) is issued again by the client, which would lose what the engine sends
// for a page's own navigation.

#include <QByteArray>
#include <QUrl>

namespace vennic {

// The Referer that the engine's default policy (strict-origin-when-cross-origin) gives a
// navigation to target from the document at from; empty for none (from empty: a load the
// client or the user started).
QByteArray HeldNavigationReferrer(const QUrl &target, const QUrl &from);

}  // namespace vennic
