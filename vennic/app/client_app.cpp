/*
 * Sorts a process into its role by the "type" switch and supplies the empty start-up callbacks
 * that roles without needs of their own inherit.
 */
#include "vennic/app/client_app.h"

#include "vennic/app/command_line.h"

namespace vennic {

void ClientApp::OnBeforeCommandLineProcessing(const std::string &, CommandLine &)
{
}

void ClientApp::OnRegisterCustomSchemes()
{
}

int ClientApp::GetProcessType(const CommandLine &command_line)
{
    // Presence decides, not the value: "--type=" passes this check and ends as OtherProcess.
    if (!command_line.HasSwitch("type"))
        return BrowserProcess;
    const std::string type = command_line.GetSwitchValue("type");
    if (type == "renderer" || type == "zygote")
        return RendererProcess;
    return OtherProcess;
}

}  // namespace vennic
