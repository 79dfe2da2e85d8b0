#pragma once
// The built-in new-tab page and the scripts run after every load.

#include <QByteArray>

namespace vennic {

// Run after every load while printing is off.
constexpr const char kNoPrintScript[] = "window.print=function(){}";
// Run after every load: a modal dialog opens as a new window instead.
constexpr const char kModalDialogScript[] = "window.showModalDialog=function(uri){window.open(uri,'_blank');}";

// The new-tab page's HTML (702 characters, one line).
QByteArray NewTabPageHtml();
// "data:" + mimeType + ";base64," + the Base64 of content, percent-encoded.
QByteArray MakeDataUri(const QByteArray &content, const QByteArray &mimeType);

}  // namespace vennic
