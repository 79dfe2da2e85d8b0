#pragma once
// Inside vennic only: turns the signals and overrides of one Qt WebEngine page into the
// engine callbacks of its ClientHandler.

#include "vennic/client/engine_types.h"
#include "vennic/client/popup_budget.h"
#include "vennic/client/script_dialog_queue.h"
#include "vennic/relay/held_navigation.h"
#include "vennic/relay/main_frame_documents.h"

#include <QDateTime>
#include <QWebEngineHttpRequest>
#include <QPointer>
#include <QWebEnginePage>

#include <functional>
#include <memory>

namespace vennic {

class ArchiveInterception;
class Browser;
class JSDialogCallback;
class ClientHandler;
class RequestInterceptor;

class PageAdapter : public QWebEnginePage {
    Q_OBJECT
public:
    PageAdapter(QWebEngineProfile *profile, QObject *parent);
    ~PageAdapter() override;

    void Attach(const std::shared_ptr<Browser> &browser);
    // Loads the request; an archive host's page waits until archive-host interception has
    // settled.
    void Load(const QWebEngineHttpRequest &request);
    // Loads url in place of the engine's error page the page shows (Frame::ReplaceErrorPage),
    // waiting as Load does.
    void ReplaceErrorPage(const QUrl &url);
    // Whether a request for url, if an archive answers it, goes to the archive schemes:
    // interception off, not started yet or failed, or its patterns do not name url (yet).
    bool ServesArchiveByScheme(const QUrl &url) const;
    // Attaches archive interception now, so that a first archive page does not wait for it.
    void StartArchiveInterception();
    // The page's archive interception, which also carries other protocol commands for the
    // page (ArchiveInterception::SendCommand); null when interception is off.
    ArchiveInterception *archiveInterception() const { return m_archive; }
    // Shows the developer tools in devtoolsPage. They take the place of the interception
    // companion, so archive hosts fall back to the archive schemes for this page.
    void ShowDevTools(QWebEnginePage *devtoolsPage);
    std::shared_ptr<Browser> GetBrowser() const;
    // Clears the profile's HTTP cache through this page's interception companion when it has
    // one (see CacheClearing); done (may be empty) runs once clearing has ended.
    void ClearCache(std::function<void()> done);
    // Closes the page without running its unload handling.
    void CloseNow();
    // Whether the user pressed a key or mouse button in the page within the last seconds.
    bool HasRecentUserGesture() const;
    // The main frame's documents in the order the page made them, and which the client served.
    const MainFrameDocuments &MainDocuments() const { return m_mainDocuments; }
    // Settles the document as not the client's if the relay has still not reported it.
    void GiveUpOnDocument(MainFrameDocuments::Serial serial);
    // Asks the client for a script dialog of the document (marked so by the page's dialog
    // script; empty when unknown) of origin in this page without waiting for it: done gets the
    // answer once, now or later. handled is false when the client leaves the dialog to the
    // engine; a dialog the client drops, or never answers, counts as dismissed. The page's
    // dialogs come one at a time, in the order asked; one over its document's limit, or over
    // that of the page's own origin or of its other origins together, is dismissed at once.
    // Answers the dialog's number, 0 when it was answered at once.
    using ScriptDialogAnswer = std::function<void(bool handled, bool success, const QString &input)>;
    quint64 AskScriptDialog(JSDialogType type, const QUrl &origin, const QString &document, const QString &message,
                            const QString &prompt, ScriptDialogAnswer done);
    // The document that asked dialog number id has gone before its answer, and its other
    // dialogs with it: those waiting are left out, the one shown is given up (dismissed, its box
    // closed); their done is not called.
    void DropScriptDialogsOf(quint64 id);

signals:
    // A main-frame document was made or settled (MainDocuments()).
    void mainDocumentsChanged();

protected:
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    bool certificateError(const QWebEngineCertificateError &error) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A script dialog that reached Qt's synchronous path (a page that went around its own
    // dialog functions): confirm and prompt are dismissed without asking, an alert goes to
    // the client; false when the engine's own dialog is to run.
    bool runScriptDialog(JSDialogType type, const QUrl &origin, const QString &message, const QString &prompt,
                         bool &success, QString &input);
    // Hands one script dialog to the client; done gets its answer once. Answers the dialog's
    // callback, which the client may hold (null when there is no client).
    std::shared_ptr<JSDialogCallback> showScriptDialog(JSDialogType type, const QUrl &origin, const QString &message,
                                                       const QString &prompt, const ScriptDialogAnswer &done);
    // A popup page made by the engine waits here for its first address, then the client
    // decides whether it opens and where.
    bool decidePopup(const QUrl &url);
    // Starts interception; true when the main-frame navigation to url must wait for it.
    bool holdForInterception(const QUrl &url, NavigationType type);
    // Runs go (a load) once the page may load url: after a cache clearing under way, and for an
    // archive host's page once interception has settled. Never after the page is gone.
    void whenReadyToLoad(const QUrl &url, std::function<void()> go);
    // true when the main-frame navigation to url must wait for the cache clearing under way.
    bool holdForCacheClearing(const QUrl &url, NavigationType type);
    // Where a main-frame navigation of type that is held now came from.
    HeldNavigationSource heldNavigationSource(NavigationType type) const;
    // Issues a held navigation to url again once neither cache clearing nor interception holds
    // it, from the document it came from when that is still there.
    void issueAgain(const QUrl &url, HeldNavigationSource source);
    void installFrameScripts();
    void onLoadStarted();
    void onLoadFinished(bool ok);
    // Marks the page loading or not and reports it with the history state; answers the
    // page's client, null when it has none.
    std::shared_ptr<ClientHandler> reportLoadingState(const std::shared_ptr<Browser> &browser, bool loading);
    void reportLoadError(const QUrl &failedUrl, const QVariant &errorName);
    void watchInput();
    std::shared_ptr<ClientHandler> client() const;

    std::weak_ptr<Browser> m_browser;
    std::unique_ptr<RequestInterceptor> m_interceptor;
    ArchiveInterception *m_archive = nullptr;  // child of this page
    MainFrameDocuments m_mainDocuments;
    bool m_holding = false;                    // a navigation waits for interception
    QUrl m_iconUrl;
    QDateTime m_lastGesture;
    // Shared with the page's opener and the popups of the tree.
    std::shared_ptr<PopupBudget> m_popupBudget;
    ScriptDialogQueue m_scriptDialogs;
    QObject *m_watchedInput = nullptr;
    bool m_closing = false;
    // Set on a popup page until the client has decided on it.
    std::weak_ptr<Browser> m_opener;
    bool m_pendingPopup = false;
    // What the page that opened this popup asked for its window.
    PopupFeatures m_popupFeatures;
    WindowOpenDisposition m_disposition = WOD_UNKNOWN;
};

}  // namespace vennic
