#pragma once
// The page a window or frame shows where the client refused a document on a guarded origin
// (archive_origin_trust.h). It has an address of its own, under a scheme only the client
// answers, so it neither stands on the refused origin nor carries anything the network sent;
// reloading it shows it again, and it offers no retry that could not work.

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
