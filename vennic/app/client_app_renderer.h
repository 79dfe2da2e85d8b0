#pragma once
// The page side of the engine: hands script-side events to the hooks of KovUtil.
//
// Qt WebEngine's renderer processes run only Chromium's own code, so the page side of every
// page lives in the browser process and these callbacks are driven from there: the
// BrowserManager calls OnWebKitInitialized once, when the first profile exists (the inject
// hook installs the page script with BrowserManager::RegisterExtension); the page glue calls
// OnContextReleased when a page's document goes away and OnProcessMessageReceived for each
// message sent to a page's script side. Main thread only.

#include "vennic/app/client_app.h"

#include <memory>

namespace vennic {

class Browser;
class Frame;
class ProcessMessage;

class ClientAppRenderer : public ClientApp {
public:
    ClientAppRenderer *GetRenderProcessHandler() override { return this; }

    void OnWebKitInitialized();
    void OnContextReleased(std::shared_ptr<Browser> browser, std::shared_ptr<Frame> frame);
    // The renderer message hook's answer: true when it handled the message.
    bool OnProcessMessageReceived(std::shared_ptr<Browser> browser, std::shared_ptr<Frame> frame,
                                  int source_process, std::shared_ptr<ProcessMessage> message);
};

}  // namespace vennic
