// Cache clearing and client reset: the client's whole cache folder, or the engine's cache.
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"

#include "apps/ebank/ebank_ui/context/browsercontext.h"
#include "apps/ebank/services/config/config.h"
#include "apps/ebank/services/config/datapaths.h"
#include "platform/logger/filelogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Removes the folder and everything in it. A link is removed as a link: neither the folder
// itself nor anything in it leads the removal elsewhere. What cannot be removed stays.
void removeFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isSymLink())
        QFile::remove(folder);
    else if (info.isDir())
        QDir(folder).removeRecursively();
}

}  // namespace

// The client goes on running: what it keeps open in the folder (its settings file, its log)
// is made again as at its first start, in fresh folders.
void receivedSyncMsg::clearSSLCache(const QList<QVariant> &, QList<QVariant> &)
{
    removeFolder(DataPaths::cacheFolder());
    Config::GetInstance()->init();
    if (logger::FileLogger *log = logger::FileLogger::instance())
        log->reopen();
}

void receivedSyncMsg::clearClientCache(const QList<QVariant> &, QList<QVariant> &)
{
    if (context)
        context->ClearCache(0, nullptr);
}
