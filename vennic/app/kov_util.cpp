#include "vennic/app/kov_util.h"

#include <vector>

namespace vennic {
namespace {

// Function-local statics: the values exist before the first use, whatever the order in
// which static objects of other files are initialised.
struct State {
    bool canCopy = true;
    bool canSave = true;
    bool canDrag = true;
    bool canPrint = true;
    bool contextMenuState = true;
    bool canViewSource = true;
    bool canShowDevtools = true;
    bool enableCrypto = true;

    std::vector<std::pair<std::wstring, std::wstring>> replaceUrls;
    std::vector<std::wstring> allowPlugins;
    std::vector<std::string> commandLineSwitches;

    KovUtil::UrlBlockFilter beforeNavUrlBlockFilter = [](const std::wstring &) { return false; };
    KovUtil::UrlBlockFilter newUrlBlockFilter = [](const std::wstring &) { return false; };
    KovUtil::V8Extention injectV8Extention = [] {};
    KovUtil::V8Extention releaseV8Extention = [] {};
    KovUtil::RenderProcessMessageReceived renderProcessMessageReceived =
        [](std::shared_ptr<Browser>, std::shared_ptr<Frame>, int, std::shared_ptr<ProcessMessage>) {
            return false;
        };
    KovUtil::ReadFileSize readBKVideoFileSize = [] { return uint64_t(0); };
    KovUtil::ReadFromStart readBKVideoFromStart;
    KovUtil::ReadFileSize readBKImageFileSize = [] { return uint64_t(0); };
    KovUtil::ReadFromStart readBKImageFromStart;
};

State &state()
{
    static State s;
    return s;
}

}  // namespace

void KovUtil::SetCanCopy(bool on) { state().canCopy = on; }
bool KovUtil::GetCanCopy() { return state().canCopy; }
void KovUtil::SetCanSave(bool on) { state().canSave = on; }
bool KovUtil::GetCanSave() { return state().canSave; }
void KovUtil::SetCanDrag(bool on) { state().canDrag = on; }
bool KovUtil::GetCanDrag() { return state().canDrag; }
void KovUtil::SetCanPrint(bool on) { state().canPrint = on; }
bool KovUtil::GetCanPrint() { return state().canPrint; }
void KovUtil::SetContextMenuState(bool on) { state().contextMenuState = on; }
bool KovUtil::GetContextMenuState() { return state().contextMenuState; }
void KovUtil::SetCanViewSource(bool on) { state().canViewSource = on; }
bool KovUtil::GetCanViewSource() { return state().canViewSource; }
void KovUtil::SetCanShowDevtools(bool on) { state().canShowDevtools = on; }
bool KovUtil::GetCanShowDevtools() { return state().canShowDevtools; }
void KovUtil::SetEnableCrypto(bool on) { state().enableCrypto = on; }
bool KovUtil::GetEnableCrypto() { return state().enableCrypto; }

void KovUtil::AddToReplaceUrl(std::pair<std::wstring, std::wstring> replacement)
{
    state().replaceUrls.push_back(std::move(replacement));
}
int KovUtil::GetReplaceCount() { return static_cast<int>(state().replaceUrls.size()); }
const std::pair<std::wstring, std::wstring> &KovUtil::GetReplaceAt(int index)
{
    return state().replaceUrls.at(static_cast<size_t>(index));
}

void KovUtil::AddToAllowPlugin(std::wstring mimeType) { state().allowPlugins.push_back(std::move(mimeType)); }
int KovUtil::GetAllowPluginCount() { return static_cast<int>(state().allowPlugins.size()); }
std::wstring KovUtil::GetoAllowPluginAt(int index) { return state().allowPlugins.at(static_cast<size_t>(index)); }

void KovUtil::AddToCommandLineSwitch(std::string commandLineSwitch)
{
    state().commandLineSwitches.push_back(std::move(commandLineSwitch));
}
int KovUtil::GetCommandLineSwitchCount() { return static_cast<int>(state().commandLineSwitches.size()); }
std::string KovUtil::GetCommandLineSwitchAt(int index)
{
    return state().commandLineSwitches.at(static_cast<size_t>(index));
}

void KovUtil::SetBeforeNavUrlBlockFilter(UrlBlockFilter filter) { state().beforeNavUrlBlockFilter = std::move(filter); }
KovUtil::UrlBlockFilter KovUtil::GetBeforeNavUrlBlockFilter() { return state().beforeNavUrlBlockFilter; }
void KovUtil::SetNewUrlBlockFilter(UrlBlockFilter filter) { state().newUrlBlockFilter = std::move(filter); }
KovUtil::UrlBlockFilter KovUtil::GetNewUrlBlockFilter() { return state().newUrlBlockFilter; }
void KovUtil::SetInjectV8Extention(V8Extention hook) { state().injectV8Extention = std::move(hook); }
KovUtil::V8Extention KovUtil::GetInjectV8Extention() { return state().injectV8Extention; }
void KovUtil::SetReleaseV8Extention(V8Extention hook) { state().releaseV8Extention = std::move(hook); }
KovUtil::V8Extention KovUtil::GetReleaseV8Extention() { return state().releaseV8Extention; }
void KovUtil::SetRenderProcessMessageReceived(RenderProcessMessageReceived hook)
{
    state().renderProcessMessageReceived = std::move(hook);
}
KovUtil::RenderProcessMessageReceived KovUtil::GetRenderProcessMessageReceived()
{
    return state().renderProcessMessageReceived;
}
void KovUtil::SetReadBKVideoFileSize(ReadFileSize hook) { state().readBKVideoFileSize = std::move(hook); }
KovUtil::ReadFileSize KovUtil::GetReadBKVideoFileSize() { return state().readBKVideoFileSize; }
void KovUtil::SetReadBKVideoFromStart(ReadFromStart hook) { state().readBKVideoFromStart = std::move(hook); }
KovUtil::ReadFromStart KovUtil::GetReadBKVideoFromStart() { return state().readBKVideoFromStart; }
void KovUtil::SetReadBKImageFileSize(ReadFileSize hook) { state().readBKImageFileSize = std::move(hook); }
KovUtil::ReadFileSize KovUtil::GetReadBKImageFileSize() { return state().readBKImageFileSize; }
void KovUtil::SetReadBKImageFromStart(ReadFromStart hook) { state().readBKImageFromStart = std::move(hook); }
KovUtil::ReadFromStart KovUtil::GetReadBKImageFromStart() { return state().readBKImageFromStart; }

}  // namespace vennic
