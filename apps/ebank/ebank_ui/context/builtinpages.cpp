/*
 * Builds the built-in page addresses from a host and matches other addresses against them by their
 * parsed parts. Until SetBuiltInPageHost has run with a host that is not empty, both globals are
 * empty and the checks here answer false.
 */
#include "apps/ebank/ebank_ui/context/builtinpages.h"

#include <QUrl>

std::wstring g_errorPageUrl;
std::wstring g_downloadPageUrl;

namespace ebank_ui {

namespace {

std::wstring pageUrl(const QString &host, const QString &path)
{
    if (host.isEmpty())
        return std::wstring();
    return QString(QStringLiteral("http://") + host + path).toStdWString();
}

}  // namespace

void SetBuiltInPageHost(const QString &host)
{
    g_errorPageUrl = pageUrl(host, QStringLiteral("/halvor/dist/errorPage.html"));
    g_downloadPageUrl = pageUrl(host, QStringLiteral("/halvor/dist/download.html"));
}

bool IsSamePage(const std::wstring &url, const std::wstring &pageUrl)
{
    if (url.empty() || pageUrl.empty())
        return false;
    const QUrl a(QString::fromStdWString(url), QUrl::StrictMode);
    const QUrl b(QString::fromStdWString(pageUrl), QUrl::StrictMode);
    if (!a.isValid() || !b.isValid() || a.host().isEmpty())
        return false;
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(80) == b.port(80)
        && a.path() == b.path();
}

bool IsDownloadPageUrl(const std::wstring &url)
{
    return IsSamePage(url, g_downloadPageUrl);
}

bool IsBuiltInPageUrl(const std::wstring &url)
{
    if (url.empty() || g_errorPageUrl.empty())
        return false;
    const QUrl page(QString::fromStdWString(url), QUrl::StrictMode);
    const QUrl builtIn(QString::fromStdWString(g_errorPageUrl));
    const bool web = page.scheme() == QLatin1String("http") || page.scheme() == QLatin1String("https");
    // Here port(-1) is -1 only when the address names no port, so even an explicit ":80" is
    // refused. The closing slash keeps out siblings such as "/halvor/distant/".
    return page.isValid() && web && !page.host().isEmpty() && page.host() == builtIn.host() &&
           page.port(-1) == -1 && page.path().startsWith(QLatin1String("/halvor/dist/"));
}

}  // namespace ebank_ui
