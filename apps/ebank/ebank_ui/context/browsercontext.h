#pragma once

#include "apps/ebank/ebank_ui/context/popupviewinfo.h"
#include "vennic/client/engine_types.h"

#include <functional>
#include <string>

class BrowserView;

// What the windows and the page-command dispatcher ask of the application context: manage
// windows, named by their container handles, and drive pages by browser id. Main thread only.
class BrowserContext
{
public:
    virtual ~BrowserContext() = default;

    // Destroys the window of handle; closing the last window ends the message loop.
    virtual void CloseView(vennic::WindowHandle handle) = 0;
    // Makes view the current window, the one that receives new pages.
    virtual void SetCurrentBrowserView(BrowserView *view) = 0;
    // Creates or chooses the window for a page opened with disposition; its handle.
    virtual vennic::WindowHandle CreateNewPopupView(PopupViewInfo &info,
                                                   vennic::WindowOpenDisposition disposition) = 0;
    // The registered window of handle; null when there is none.
    virtual BrowserView *getBrowserViewByHandle(vennic::WindowHandle handle) = 0;
    // A new page on url under parent; its browser id, -1 when none was made. flag is unused.
    virtual int NewPage(vennic::WindowHandle parent, const std::wstring &url, bool flag) = 0;
    virtual void DelPage(int id) = 0;
    virtual void ShowPage(int id, int x, int y, int width, int height) = 0;
    virtual void HidePage(int id) = 0;
    virtual void LoadURL(int id, const std::wstring &url) = 0;
    virtual void GoBack(int id) = 0;
    virtual void GoForward(int id) = 0;
    virtual void ReLoad(int id) = 0;
    // Places the page's view anew, after its window changed size.
    virtual void InvalidateView(int id, int x, int y, int width, int height) = 0;
    // Only the sign of step counts; 0 restores the normal size.
    virtual void UpdateZoom(int id, int step) = 0;
    virtual void PrintPage(int id) = 0;
    // flag is a cache-clear flag, not a browser id. done (may be empty) runs from the event
    // loop once clearing has ended.
    virtual void ClearCache(int flag, std::function<void()> done) = 0;

    // Sends one reply array text to the page that made a call.
    using ReplySender = std::function<void(const std::wstring &replyArray)>;
    // For a page command that waits: asked while the command is being served, it gives the
    // way to answer that call later, on the main thread. The reply is dropped when the page
    // has gone or no longer shows a trusted address. Empty outside a page command, or from a
    // context that cannot answer later.
    virtual ReplySender DeferReply() { return ReplySender(); }
};
