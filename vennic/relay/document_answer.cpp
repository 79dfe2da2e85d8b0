/*
 * Sorts a network answer by its status and headers into a redirect, a download or a refusal, and
 * builds the headers sent on for a redirect. The redirect is tried first; a status or target that
 * does not qualify falls through to the file check. Both steps read headers through one lookup
 * that keeps repeated names, so a doubled Location is noticed. Nothing is kept between calls.
 */
#include "vennic/relay/document_answer.h"

#include <QJsonObject>
#include <QStringList>

namespace vennic {
namespace {

QStringList headerValues(const QJsonArray &headers, const QLatin1String &name)
{
    QStringList values;
    for (const QJsonValue &header : headers) {
        const QJsonObject pair = header.toObject();
        if (pair.value(QStringLiteral("name")).toString().compare(name, Qt::CaseInsensitive) == 0)
            values << pair.value(QStringLiteral("value")).toString();
    }
    return values;
}

bool isRedirectStatus(int status)
{
    // 300, 304 and 305 are not in the list, so a Location they carry is ignored.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Where a redirect leads: one Location, resolving to an http or https address with a host.
QUrl redirectTarget(const QUrl &requestUrl, const QJsonArray &headers)
{
    const QStringList locations = headerValues(headers, QLatin1String("Location"));
    if (locations.size() != 1 || locations.first().trimmed().isEmpty())
        return QUrl();
    const QUrl given(locations.first().trimmed(), QUrl::StrictMode);
    if (!given.isValid())
        return QUrl();
    // A relative address has no scheme or host of its own, so both are checked after resolving:
    // ../other?x=1 against /dir/page becomes /other?x=1.
    const QUrl target = requestUrl.resolved(given);
    const bool web = target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https");
    return web && target.isValid() && !target.host().isEmpty() ? target : QUrl();
}

// Whether the answer looks like a file a person asked for rather than a page: marked as an
// attachment, or of a type that is no markup or text.
bool looksLikeFile(const QJsonArray &headers)
{
    for (const QString &disposition : headerValues(headers, QLatin1String("Content-Disposition"))) {
        // The second cut, at a space, catches a value with its semicolon missing: "attachment
        // filename=a.txt" still yields "attachment".
        const QString type = disposition.section(QLatin1Char(';'), 0, 0).trimmed().section(QLatin1Char(' '), 0, 0);
        if (type.compare(QLatin1String("attachment"), Qt::CaseInsensitive) == 0)
            return true;
    }
    const QStringList types = headerValues(headers, QLatin1String("Content-Type"));
    if (types.isEmpty())
        return false;
    // Parameters must go before the suffix test below, or "application/xhtml+xml; charset=utf-8"
    // would not end in xml and would count as a file.
    const QString type = types.first().section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    const QString major = type.section(QLatin1Char('/'), 0, 0);
    static const QStringList fileKinds = {"application", "image", "audio", "video", "font"};
    const bool markup = type.endsWith(QLatin1String("xml")) || type.endsWith(QLatin1String("html"));
    return fileKinds.contains(major) && !markup;
}

}  // namespace

DocumentAnswer DecideDocumentAnswer(const QUrl &requestUrl, int status, const QJsonArray &headers)
{
    DocumentAnswer answer;
    if (isRedirectStatus(status)) {
        answer.location = redirectTarget(requestUrl, headers);
        if (answer.location.isValid()) {
            answer.kind = DocumentAnswer::Kind::Redirect;
            return answer;
        }
    }
    // A redirect status without a usable target also ends here, with location left empty; marked
    // as an attachment, it becomes a download.
    answer.kind = looksLikeFile(headers) ? DocumentAnswer::Kind::Download : DocumentAnswer::Kind::Refuse;
    return answer;
}

QJsonArray RedirectHeaders(const QJsonArray &headers, const QUrl &location)
{
    static const QStringList bodyHeaders = {"location", "content-length", "content-type", "content-encoding",
                                            "transfer-encoding", "content-disposition", "content-range"};
    QJsonArray out;
    for (const QJsonValue &header : headers) {
        if (!bodyHeaders.contains(header.toObject().value(QStringLiteral("name")).toString().toLower()))
            out.append(header);
    }
    // The old Location was dropped above, so exactly one remains, and it comes last. The encoded
    // form is plain ASCII, so fromLatin1 loses nothing.
    out.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Location")},
                           {QStringLiteral("value"), QString::fromLatin1(location.toEncoded())}});
    return out;
}

}  // namespace vennic
