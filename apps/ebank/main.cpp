// Entry of the client executable. It serves the browser process and, started by the engine
// with a "--type=" switch, every engine sub-process.
#include "apps/ebank/bridge/page_bridge.h"
#include "apps/ebank/ebank_ui/app/ebank_ui.h"
#include "apps/ebank/ebank_ui/app/engine_settings.h"
#include "apps/ebank/ebank_ui/context/browsercontextimpl.h"
#include "apps/ebank/ebank_ui/pagewindow/quitkey.h"
#include "apps/ebank/services/config/datapaths.h"
#include "platform/ownerfiles/ownerfiles.h"
#include "vennic/app/cef_settings.h"
#include "vennic/app/init_cef.h"

#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    std::string why;
    if (!vennic::IsEngineLoadable(&why)) {
        std::cerr << "DorvanBank2: the engine cannot be loaded: " << why << std::endl;
        return 1;
    }

    vennic::CefSettings settings;
    // $HOME, else the user's entry in the password database.
    ebank_ui::FillEngineSettings(settings, DataPaths::homeFolder().toStdString());
    ebank_ui::ConfigureEngineSwitches();
    InstallPageBridge();

    const int subProcessExit = vennic::InitCef(argc, argv, settings);
    if (subProcessExit >= 0)
        return subProcessExit;
    // The engine keeps its profile in the client's folder: made the user's alone before the
    // engine creates it with its parents.
    ownerfiles::MakeFolder(DataPaths::cacheFolder());

    ebank_ui::AppInit(argc, argv);
    ebank_ui::StartMessageLoop();
    // A confirmed Ctrl+Q ends the client as the terminate path does, whatever windows are open.
    ebank_ui::SetApplicationQuit(&ebank_ui::TryToTerminateApplication);
    // The context owns every window; its main window loads the first page once the loop runs.
    BrowserContextImpl *context = new BrowserContextImpl();
    context->InitEBankView(L"about:blank");
    const int result = ebank_ui::AppExec();
    // Writes the download record and destroys the windows left and the page API.
    delete context;
    ebank_ui::StopMessageLoop();
    vennic::ShutdownCef();
    return result;
}
