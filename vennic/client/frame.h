#pragma once
// The main frame of a page. Qt WebEngine exposes no sub-frame objects, so every frame handed
// out is a page's main frame.

#include "vennic/client/engine_types.h"
#include "vennic/client/process_message.h"
#include "vennic/client/request.h"

#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>

namespace vennic {

class Browser;

class Frame {
public:
    // The main frame as one of its documents knew it: the address that document was created at
    // and whether the client served it from an archive, whatever the frame shows now. Page
    // commands come from such a frame.
    static RefPtr<Frame> OfDocument(std::weak_ptr<Browser> browser, const QUrl &url, bool servedFromArchive);
    ~Frame();

    // False once the page is gone.
    bool IsValid() const;
    bool IsMain() const;
    bool IsFocused() const;
    int64_t GetIdentifier() const;
    QString GetName() const;
    // The frame's current address in http/https form (archive pages included); for a frame of
    // one document, that document's.
    QString GetURL() const;
    // Whether the client itself answered the document from a built-in archive (the newest the
    // frame has, or the one the frame was made for). It belongs to the document: an address the
    // page gives itself changes nothing, and what the network or a service worker answers under
    // an archive address is not the archive's. Nor does it hold while a document the client did
    // not serve stands on the same origin, in any window (vennic/relay/archive_origin_trust.h).
    bool IsServedFromArchive() const;
    RefPtr<Browser> GetBrowser() const;

    // Runs code in the page; script_url and start_line only label it.
    void ExecuteJavaScript(const QString &code, const QString &script_url, int start_line);
    void LoadURL(const QString &url);
    // Loads url in place of the engine's error page that the frame shows after a failed load:
    // in the history entry of the address that failed, so that going back leaves it for the
    // page before. Nothing when the frame no longer shows that error page by then.
    void ReplaceErrorPage(const QString &url);
    // GET, or POST with the request's body bytes and headers.
    void LoadRequest(RefPtr<Request> request);

    void Undo();
    void Redo();
    void Cut();
    void Copy();
    void Paste();
    void Delete();
    void SelectAll();

    // Hands a message to the page's script side through the sink set on the browser
    // (Browser::SetRendererMessageSink); dropped when none is set.
    void SendProcessMessage(ProcessId target_process, RefPtr<ProcessMessage> message);

    // Clears the profile's HTTP cache; done (may be null) is called on the UI thread once
    // clearing has ended, on the next turn of the loop when the page has gone. The profile's
    // pages start their next pages after that end. flags are accepted and not used.
    void ClearCache(int flags, std::function<void()> done);

private:
    friend class Browser;
    explicit Frame(std::weak_ptr<Browser> browser);

    std::weak_ptr<Browser> m_browser;
    // Set for a frame of one document.
    bool m_ofDocument = false;
    QUrl m_documentUrl;
    bool m_documentServed = false;
};

}  // namespace vennic
