#include "apps/ebank/ebank_ui/mainwindow/urlopener.h"

#include <QDesktopServices>

namespace ebank_ui {

namespace {

UrlOpener &currentOpener()
{
    static UrlOpener opener;
    return opener;
}

}  // namespace

bool OpenUrl(const QUrl &url)
{
    if (url.isEmpty() || !url.isValid())
        return false;
    const UrlOpener &opener = currentOpener();
    if (opener)
        return opener(url);
    return QDesktopServices::openUrl(url);
}

UrlOpener SetUrlOpener(UrlOpener opener)
{
    UrlOpener previous = std::move(currentOpener());
    currentOpener() = std::move(opener);
    return previous;
}

}  // namespace ebank_ui
