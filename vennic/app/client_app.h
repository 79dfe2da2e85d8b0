#pragma once
// The application object of one process role. vennic::InitCefApp picks the kind from the
// "type" switch; the browser kind adds the engine switches of the system and the renderer
// kind hands script-side events to the hooks of KovUtil.

#include <memory>
#include <string>
#include <vector>

namespace vennic {

class ClientAppBrowser;
class ClientAppRenderer;
class CommandLine;

class ClientApp {
public:
    enum ProcessType {
        BrowserProcess = 0,
        RendererProcess = 1,
        ZygoteProcess = 2,  // never reported: a zygote counts as a renderer
        OtherProcess = 3,
    };

    virtual ~ClientApp() = default;

    // process_type is empty for the browser process.
    virtual void OnBeforeCommandLineProcessing(const std::string &process_type, CommandLine &command_line);
    virtual void OnRegisterCustomSchemes();
    virtual ClientAppBrowser *GetBrowserProcessHandler() { return nullptr; }
    virtual ClientAppRenderer *GetRenderProcessHandler() { return nullptr; }

    // No "type" switch: 0; "renderer" or "zygote" (exact, case-sensitive): 1; else 3.
    static int GetProcessType(const CommandLine &command_line);

    // Schemes whose cookies the engine keeps besides its defaults.
    std::vector<std::string> GetCookieableSchemes() const { return m_cookieableSchemes; }

protected:
    std::vector<std::string> m_cookieableSchemes;
};

}  // namespace vennic
