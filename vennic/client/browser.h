#pragma once
// One page (Qt WebEngine page and view) addressed by its browser id. Made by
// BrowserHost::CreateBrowserSync or as a popup; every event of it goes to its ClientHandler.

#include "vennic/client/engine_types.h"
#include "vennic/client/frame.h"
#include "vennic/client/process_message.h"

#include <functional>
#include <memory>

class QWebEnginePage;
class QWebEngineView;

namespace vennic {

class BrowserHost;
class ClientHandler;
class PageAdapter;
class RequestInterceptor;

class Browser : public std::enable_shared_from_this<Browser> {
public:
    ~Browser();

    int GetIdentifier() const;
    bool IsSame(const RefPtr<Browser> &that) const;
    bool IsPopup() const;
    bool HasDocument() const;
    RefPtr<BrowserHost> GetHost();
    RefPtr<Frame> GetMainFrame();
    RefPtr<Frame> GetFocusedFrame();

    bool CanGoBack() const;
    void GoBack();
    bool CanGoForward() const;
    void GoForward();
    bool IsLoading() const;
    void Reload();
    void ReloadIgnoreCache();
    void StopLoad();

    // Where Frame::SendProcessMessage delivers messages for the page's script side.
    using RendererMessageSink = std::function<void(RefPtr<Frame>, RefPtr<ProcessMessage>)>;
    void SetRendererMessageSink(RendererMessageSink sink);

    // For code inside vennic only (the page bridge's transport): null once the page is gone.
    QWebEnginePage *GetQtPage() const;
    QWebEngineView *GetQtView() const;

private:
    friend class BrowserHost;
    friend class Frame;
    friend class PageAdapter;
    friend class ClientHandler;
    friend class RequestInterceptor;
    struct Private;
    explicit Browser(std::unique_ptr<Private> d);
    static RefPtr<Browser> Make(std::unique_ptr<Private> d);

    std::unique_ptr<Private> d;
};

}  // namespace vennic
