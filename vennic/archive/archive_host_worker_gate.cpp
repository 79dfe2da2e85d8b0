#include "vennic/archive/archive_host_worker_gate.h"

#include "vennic/archive/archive_url.h"
#include "vennic/archive/resource_file_map.h"

namespace vennic {

void ArchiveHostWorkerGate::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeServiceWorker
        && GetResourceFileMap().count(ToNetworkUrl(info.requestUrl()).host().toStdWString()) > 0)
        info.block(true);
}

}  // namespace vennic
