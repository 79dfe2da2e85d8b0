/*
 * Holds one HTML page for the whole process and answers the refusal scheme with it. The page is
 * read anew for each request, so SetRefusalPage also takes effect in profiles already being
 * served.
 */
#include "vennic/relay/refusal_page.h"

#include <QBuffer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

namespace vennic {
namespace {

QByteArray &refusalPage()
{
    static QByteArray html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Blocked</title></head>"
        "<body><p>The client blocked this page to protect you.</p></body></html>";
    return html;
}

class RefusalPageHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        // The job owns the buffer, which must outlive this call because the reply is read from it
        // later.
        auto *body = new QBuffer(job);
        body->setData(refusalPage());
        body->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html"), body);
    }
};

}  // namespace

QUrl RefusalPageUrl()
{
    return QUrl(QLatin1String(kRefusalScheme) + QStringLiteral("://blocked/"));
}

void SetRefusalPage(const QByteArray &html)
{
    refusalPage() = html;
}

const QByteArray &RefusalPage()
{
    return refusalPage();
}

void ServeRefusalPage(QWebEngineProfile *profile)
{
    // A second handler for the same scheme is not installed; the first, owned by the profile,
    // stays.
    if (!profile || profile->urlSchemeHandler(kRefusalScheme))
        return;
    profile->installUrlSchemeHandler(kRefusalScheme, new RefusalPageHandler(profile));
}

}  // namespace vennic
