/*
 * Declines each message by returning false and ignores the page events, so callers can notify it
 * without any effect.
 */
#include "vennic/client/message_router.h"

namespace vennic {

bool MessageRouter::OnProcessMessageReceived(RefPtr<Browser>, RefPtr<Frame>, ProcessId, RefPtr<ProcessMessage>)
{
    return false;
}

void MessageRouter::OnBeforeBrowse(RefPtr<Browser>, RefPtr<Frame>) {}
void MessageRouter::OnBeforeClose(RefPtr<Browser>) {}
void MessageRouter::OnRenderProcessTerminated(RefPtr<Browser>) {}

}  // namespace vennic
