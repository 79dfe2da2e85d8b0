/*
 * Sets the two engine hooks; the page script is wrapped in the engine's page transport and
 * registered as an extension only when the inject hook runs.
 */
#include "apps/ebank/bridge/page_bridge.h"

#include "apps/ebank/bridge/page_script.h"
#include "vennic/app/browser_manager.h"
#include "vennic/app/kov_util.h"
#include "vennic/messaging/page_transport.h"

void InstallPageBridge()
{
    vennic::KovUtil::SetInjectV8Extention(JSInjecttion);
    vennic::KovUtil::SetReleaseV8Extention(JSInjectRelease);
}

void JSInjecttion()
{
    vennic::BrowserManager::Get()->RegisterExtension(
        QStringLiteral("v8/hvClient"), vennic::PageTransportScript(QString::fromUtf8(PageScriptSource())));
}

void JSInjectRelease()
{
}
