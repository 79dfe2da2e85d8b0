#include "apps/ebank/ebank_ui/receivedsyncmsg/pageaddress.h"

#include "vennic/archive/archive_url.h"

#include <QDebug>
#include <QUrl>

namespace ebank_ui {

bool PageMayOpenAddress(const char *command, const QString &address)
{
    const QUrl url(address);
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || vennic::IsArchiveUrl(url))
        return true;
    qDebug().nospace() << command << ": refused an address that is not http, https or an archive host's";
    return false;
}

}  // namespace ebank_ui
