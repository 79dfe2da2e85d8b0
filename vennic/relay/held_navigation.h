#pragma once
// Inside vennic only: a page's navigation that was held back (until cache clearing or archive
// interception is ready) is issued again by the client. A load the client starts carries no
// Referer and knows nothing of the page's referrer policy, so a page's own navigation is issued
// again from the document that started it: the engine then sends what it sends for that
// document's navigations, its referrer policy applied (a Referrer-Policy header or a
// <meta name="referrer">, strict-origin-when-cross-origin by default).

#include <QString>
#include <QUrl>

namespace vennic {

// Where a held navigation came from.
enum class HeldNavigationSource {
    Client,  // the client's or the user's own load: no document
    Page,    // the page's own document
    Opener,  // the opener's document: a new window's first navigation
};

// Script for the held page's own script world, where no script of the page runs, that navigates
// the page's main frame to target as a navigation of source's document and answers true once it
// has; false when it cannot (no opener left, or one of another origin by now). Empty for Client.
QString HeldNavigationScript(const QUrl &target, HeldNavigationSource source);

}  // namespace vennic
