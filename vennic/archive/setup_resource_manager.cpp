#include "vennic/archive/setup_resource_manager.h"

#include "vennic/archive/archive_host_worker_gate.h"
#include "vennic/archive/archive_scheme_handler.h"
#include "vennic/app/archive_schemes.h"

#include <QWebEngineProfile>

namespace vennic {

void SetupResourceManager(QWebEngineProfile *profile)
{
    if (!profile || profile->urlSchemeHandler(kArchiveScheme))
        return;
    auto *handler = new ArchiveSchemeHandler(profile);
    profile->installUrlSchemeHandler(kArchiveScheme, handler);
    profile->installUrlSchemeHandler(kArchiveSecureScheme, handler);
    profile->setUrlRequestInterceptor(new ArchiveHostWorkerGate(profile));
}

}  // namespace vennic
