/*
 * Forwards page-side events to the KovUtil hooks. Each method fetches its hook at the moment of
 * the event, so a hook set later takes effect from the next call on.
 */
#include "vennic/app/client_app_renderer.h"

#include "vennic/app/kov_util.h"

namespace vennic {

void ClientAppRenderer::OnWebKitInitialized()
{
    // Held in a local, so the callable stays alive even if the hook installs another one while it
    // runs.
    const KovUtil::V8Extention inject = KovUtil::GetInjectV8Extention();
    inject();
}

void ClientAppRenderer::OnContextReleased(std::shared_ptr<Browser>, std::shared_ptr<Frame>)
{
    const KovUtil::V8Extention release = KovUtil::GetReleaseV8Extention();
    release();
}

bool ClientAppRenderer::OnProcessMessageReceived(std::shared_ptr<Browser> browser, std::shared_ptr<Frame> frame,
                                                 int source_process, std::shared_ptr<ProcessMessage> message)
{
    const KovUtil::RenderProcessMessageReceived received = KovUtil::GetRenderProcessMessageReceived();
    return received(std::move(browser), std::move(frame), source_process, std::move(message));
}

}  // namespace vennic
