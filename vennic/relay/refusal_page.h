#pragma once
// The page a window or frame shows where the client refused a document on a guarded origin
// (archive_origin_trust.h). It carries nothing the network sent, shares no origin with the
// refused one and offers no retry that could not work; loading it again shows it again.
//   - A window whose relay refused the answer shows it under the refused address, answered by
//     the relay with a sandbox of its own (an opaque origin).
//   - A frame, and a window refused before its request left, are sent to RefusalPageUrl(), a
//     scheme only the client answers.

#include "vennic/app/archive_schemes.h"

#include <QByteArray>
#include <QUrl>

class QWebEngineProfile;

namespace vennic {

// The page's address, under kRefusalScheme (vennic/app/archive_schemes.h).
QUrl RefusalPageUrl();

// The page's HTML (UTF-8), as the application words it; until set, a plain page says it in a
// line.
void SetRefusalPage(const QByteArray &html);
const QByteArray &RefusalPage();

// Answers the scheme in profile's pages (once per profile).
void ServeRefusalPage(QWebEngineProfile *profile);

}  // namespace vennic
