#pragma once
// Inside vennic only: the browser side of the message router. No handler is ever added, so it
// takes no message; it exists while a page is open, as the engine client expects.

#include "vennic/client/engine_types.h"
#include "vennic/client/process_message.h"

namespace vennic {

class Browser;
class Frame;

class MessageRouter {
public:
    bool OnProcessMessageReceived(RefPtr<Browser> browser, RefPtr<Frame> frame, ProcessId source_process,
                                  RefPtr<ProcessMessage> message);
    void OnBeforeBrowse(RefPtr<Browser> browser, RefPtr<Frame> frame);
    void OnBeforeClose(RefPtr<Browser> browser);
    void OnRenderProcessTerminated(RefPtr<Browser> browser);
};

}  // namespace vennic
