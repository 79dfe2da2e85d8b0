#pragma once
// The one place where the application configures the engine library before it starts:
// page-feature switches, three lists and the hooks through which the application decides
// navigation blocking, installs its page script and serves background media.
//
// Every member is static and process-wide. Values are set on the main thread before the
// engine starts (vennic::InitCef) and only read afterwards, so no lock is taken. Hook
// getters hand out copies: a caller keeps the hook it got even if it is replaced.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace vennic {

class Browser;
class Frame;
class ProcessMessage;

class KovUtil {
public:
    using UrlBlockFilter = std::function<bool(const std::wstring &url)>;
    using V8Extention = std::function<void()>;
    // (browser, frame, source process id, message) -> handled.
    using RenderProcessMessageReceived = std::function<bool(std::shared_ptr<Browser>, std::shared_ptr<Frame>,
                                                            int, std::shared_ptr<ProcessMessage>)>;
    using ReadFileSize = std::function<uint64_t()>;
    // (start offset, destination, destination size) -> bytes written.
    using ReadFromStart = std::function<uint64_t(uint64_t, char *, uint64_t)>;

    // Switches, all true when the process starts.
    static void SetCanCopy(bool on);
    static bool GetCanCopy();
    static void SetCanSave(bool on);
    static bool GetCanSave();
    static void SetCanDrag(bool on);
    static bool GetCanDrag();
    static void SetCanPrint(bool on);
    static bool GetCanPrint();
    static void SetContextMenuState(bool on);
    static bool GetContextMenuState();
    static void SetCanViewSource(bool on);
    static bool GetCanViewSource();
    static void SetCanShowDevtools(bool on);
    static bool GetCanShowDevtools();
    static void SetEnableCrypto(bool on);
    static bool GetEnableCrypto();

    // Lists, empty when the process starts; insertion order, duplicates kept. Element
    // getters take an index in 0 .. count - 1.
    static void AddToReplaceUrl(std::pair<std::wstring, std::wstring> replacement);
    static int GetReplaceCount();
    static const std::pair<std::wstring, std::wstring> &GetReplaceAt(int index);

    // Plug-in MIME types that keep the engine's policy; with a non-empty list every other
    // plug-in is disabled.
    static void AddToAllowPlugin(std::wstring mimeType);
    static int GetAllowPluginCount();
    static std::wstring GetoAllowPluginAt(int index);

    // Extra engine switches of the browser process: "name" or "name=value" (UTF-8).
    static void AddToCommandLineSwitch(std::string commandLineSwitch);
    static int GetCommandLineSwitchCount();
    static std::string GetCommandLineSwitchAt(int index);

    // Hooks. A setter must not be given an empty function object, except for the two
    // stream hooks, which are called only after their size hook answered more than 0.
    static void SetBeforeNavUrlBlockFilter(UrlBlockFilter filter);   // default: false
    static UrlBlockFilter GetBeforeNavUrlBlockFilter();
    static void SetNewUrlBlockFilter(UrlBlockFilter filter);         // default: false
    static UrlBlockFilter GetNewUrlBlockFilter();
    // Runs once, when the engine's first profile exists and before any page: the page
    // script goes in here (BrowserManager::RegisterExtension). Default: nothing.
    static void SetInjectV8Extention(V8Extention hook);
    static V8Extention GetInjectV8Extention();
    // Runs each time a page's script context goes away. Default: nothing.
    static void SetReleaseV8Extention(V8Extention hook);
    static V8Extention GetReleaseV8Extention();
    // Gets each message sent to a page's script side. Default: false (not handled).
    static void SetRenderProcessMessageReceived(RenderProcessMessageReceived hook);
    static RenderProcessMessageReceived GetRenderProcessMessageReceived();
    static void SetReadBKVideoFileSize(ReadFileSize hook);           // default: 0
    static ReadFileSize GetReadBKVideoFileSize();
    static void SetReadBKVideoFromStart(ReadFromStart hook);         // default: empty
    static ReadFromStart GetReadBKVideoFromStart();
    static void SetReadBKImageFileSize(ReadFileSize hook);           // default: 0
    static ReadFileSize GetReadBKImageFileSize();
    static void SetReadBKImageFromStart(ReadFromStart hook);         // default: empty
    static ReadFromStart GetReadBKImageFromStart();
};

}  // namespace vennic
