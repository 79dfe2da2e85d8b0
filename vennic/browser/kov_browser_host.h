#pragma once
// The engine's page API for the application: every page is addressed by its browser id
// (-1 means no page). Creates pages under a window's host widget, places, shows, hides and
// closes them, loads addresses and POST requests, moves in their history, zooms them,
// reads their address and clears the engine's cache. Owns the one BrowserControl.
//
// Main (UI) thread only. An id that names no open page does nothing and answers false,
// an empty string or null.

#include "vennic/browser/browser_delegate.h"
#include "vennic/client/browser.h"
#include "vennic/client/engine_types.h"

#include <functional>
#include <memory>
#include <string>

namespace vennic {

class KovBrowserHost
{
public:
    // Sets the identifying cookie on the engine's cookie store and creates the control
    // with delegate as the receiver of every page event.
    explicit KovBrowserHost(BrowserDelegate *delegate);
    virtual ~KovBrowserHost();

    // A new page as a child of parent (the container handle of a window), reported to the
    // delegate before this returns. Its view has an empty frame until ShowPage or
    // Invalidate places it. flag is accepted and not used. -1 when no page was made.
    int NewPage(WindowHandle parent, const std::wstring &url, BrowserSettings settings, bool flag);
    void ShowPage(int browserId, int x, int y, int width, int height);
    // Used when the window holding the page changes size: places and shows it like ShowPage.
    virtual void Invalidate(int browserId, int x, int y, int width, int height);
    void HidePage(int browserId);
    // Closes the page after its unload handling; OnBrowserClosing and OnBrowserClosed follow.
    void DelPage(int browserId);
    RefPtr<Browser> GetBrowser(int browserId) const;

    void LoadURL(int browserId, const std::wstring &url);
    // POSTs body, byte for byte, with the one header "Content-Type: " + contentType.
    void LoadWithPostData(int browserId, const std::wstring &url, std::string body, std::string contentType);
    void ReLoad(int browserId);
    void StopLoad(int browserId);
    bool CanGoBack(int browserId);
    void GoBack(int browserId);
    bool CanGoForward(int browserId);
    void GoForward(int browserId);
    // One zoom step: in for step > 0, out for step < 0, the normal size for 0.
    void UpdateZoom(int browserId, int step);
    // The page's current address (http/https also for built-in archive pages).
    std::wstring GetFinalURL(int browserId);
    // Clears the engine's cache through the oldest open page; nothing without one. done
    // (may be empty) is called from the event loop once clearing has ended, at once without a
    // page; the pages' new pages wait for that end.
    void ClearCache(int flags, std::function<void()> done);

    KovBrowserHost(const KovBrowserHost &) = delete;
    KovBrowserHost &operator=(const KovBrowserHost &) = delete;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace vennic
