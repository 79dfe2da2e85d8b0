#pragma once
// The host side of a page: creation, its view, focus, zoom, close and downloads.

#include "vennic/client/dictionary_value.h"
#include "vennic/client/engine_types.h"

#include <QString>

class QWebEngineProfile;

namespace vennic {

class Browser;
class ClientHandler;
class PageAdapter;

class BrowserHost {
public:
    // Makes a page as a child view of window_info.parent_view and reports it to the client
    // (OnAfterCreated) before returning. The page uses request_context, or the client's
    // profile when that is null. Answers null when no page could be made (no client).
    static RefPtr<Browser> CreateBrowserSync(const WindowInfo &window_info, RefPtr<ClientHandler> client,
                                             const QString &url, const BrowserSettings &settings,
                                             RefPtr<DictionaryValue> extra_info,
                                             QWebEngineProfile *request_context);
    // The same, made from the event loop; the page is reported later through OnAfterCreated.
    static bool CreateBrowser(const WindowInfo &window_info, RefPtr<ClientHandler> client,
                              const QString &url, const BrowserSettings &settings,
                              RefPtr<DictionaryValue> extra_info, QWebEngineProfile *request_context);

    RefPtr<Browser> GetBrowser() const;
    RefPtr<ClientHandler> GetClient() const;

    // Runs the page's unload handling, then closes it (force_close skips the handling).
    void CloseBrowser(bool force_close);
    // Gives or takes the keyboard focus.
    void SetFocus(bool focus);
    void SendFocusEvent(bool set_focus);
    // The widget showing the page; null once the page is gone.
    WindowHandle GetWindowHandle() const;

    // Zoom level 0.0 is the normal size; each step of 1.0 scales by 1.2. The level is kept
    // as set; the factor given to the engine is clamped to what it accepts (0.25 to 5.0).
    double GetZoomLevel() const;
    void SetZoomLevel(double level);

    // Highlights text in the page. Without find_next a search starts anew from the top
    // instead of moving on from the last match. The identifier only names the search.
    void Find(int identifier, const QString &text, bool forward, bool match_case, bool find_next);
    // Ends the search and removes its highlighting (the selection stays unless asked).
    void StopFinding(bool clear_selection);

    void NotifyMoveOrResizeStarted();
    void StartDownload(const QString &url);
    void Print();
    // Starts, ahead of any page, what the first page's archive interception needs (its
    // companion's renderer), so that a first archive page waits less; nothing when
    // interception is off.
    static void PrepareArchiveInterception();
    // Ends what PrepareArchiveInterception made if no page took it; before the engine ends.
    static void DropPreparedArchiveInterception();
    // Makes the page ready to show archive pages under their own address now, instead of at
    // its first archive page, which then does not wait for it.
    void StartArchiveInterception();

private:
    friend class Browser;
    friend class PageAdapter;
    explicit BrowserHost(std::weak_ptr<Browser> browser);
    // Puts page into a new view under window_info and makes its browser, reported to the
    // client before returning. Used for new pages and for popups, whose page the engine
    // made first.
    static RefPtr<Browser> adopt(PageAdapter *page, const WindowInfo &window_info, RefPtr<ClientHandler> client,
                                 bool popup);

    std::weak_ptr<Browser> m_browser;
};

}  // namespace vennic
