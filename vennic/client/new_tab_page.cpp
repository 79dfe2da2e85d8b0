/*
 * Supplies the new-tab page as fixed HTML and packs content into data URIs.
 */
#include "vennic/client/new_tab_page.h"

#include <QUrl>

namespace vennic {

QByteArray NewTabPageHtml()
{
    // Non-ASCII text is written as numeric character references, so the literal holds only ASCII
    // bytes.
    return QByteArrayLiteral(
        "<!doctype html><html><head><title>&#x65B0;&#x5EFA;&#x6807;&#x7B7E;&#x9875;</title>"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
        "<style type='text/css'>html, body { height: 100%; }body { margin: 0; padding: 0; width: 100%; "
        "color: #B0BEC5; display: table; font-weight: 100; font-family: 'Lato';}.container { text-align: center; "
        "display: table-cell; vertical-align: middle; margin:220px;}.content { text-align: center; "
        "display: inline-block;}.title { font-size: 72px; margin-bottom: 40px; }</style></head>"
        "<body><div class=\"container\"><div class=\"content\"><div class=\"title\">Blink</div>"
        "<h2>&#x6B22;&#x8FCE;&#x4F7F;&#x7528;&#x901A;&#x7528;&#x5185;&#x6838;</h2></div></div></body></html>");
}

QByteArray MakeDataUri(const QByteArray &content, const QByteArray &mimeType)
{
    // Base64 can contain "+", "/" and "=", which are escaped here: the content "a" becomes "YQ=="
    // and then "YQ%3D%3D". The mimeType is inserted unescaped.
    return "data:" + mimeType + ";base64," + QUrl::toPercentEncoding(QString::fromLatin1(content.toBase64()));
}

}  // namespace vennic
