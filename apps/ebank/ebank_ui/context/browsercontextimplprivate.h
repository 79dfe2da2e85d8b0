#pragma once

#include "apps/ebank/ebank_ui/context/browserrecord.h"
#include "apps/ebank/ebank_ui/context/browserview.h"
#include "apps/ebank/ebank_ui/context/downloadrecord.h"
#include "apps/ebank/ebank_ui/context/downloadstate.h"
#include "vennic/browser/kov_browser_host.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The state of BrowserContextImpl. Main thread only.
class BrowserContextImplPrivate
{
public:
    BrowserContextImplPrivate() = default;

    // The registered window of handle; null when there is none.
    BrowserView *view(vennic::WindowHandle handle) const;
    // Registers view under its container handle and answers the handle. A window without
    // a container, or one whose container is taken, is destroyed and null answered, so the
    // registry only holds live windows under unique handles.
    vennic::WindowHandle registerView(std::unique_ptr<BrowserView> view);
    // Registers a window just built (owned from now on), makes it current, and the browser
    // window when browserWindow is set, and has it load url when that is not empty. Its
    // handle; null when it was not kept.
    vennic::WindowHandle adoptView(BrowserView *created, const std::wstring &url, bool browserWindow);
    // Takes the window of handle out of the registry; null when there is none.
    std::unique_ptr<BrowserView> unregisterView(vennic::WindowHandle handle);
    // The registered window that hosts the page's widget, found through the widget's
    // ancestors; null when the page lies in no registered window.
    BrowserView *hostWindowOf(const vennic::RefPtr<vennic::Browser> &browser) const;
    // Forgets the pages recorded for view and their load errors.
    void dropRecordsOf(const BrowserView *view);
    // Destroys view on the next turn of the event loop, or with the context, whichever
    // comes first: a window may ask to be closed from inside its own event handlers.
    void destroyLater(std::unique_ptr<BrowserView> view);

    // Download pages: pages created on the download page's address.
    void addDownloadPage(int browserId);
    void delDownloadPage(int browserId);
    // Fills a download page with the download record.
    void syncDownloadInfo(int browserId);
    // The download record file, read when the context is built and written after each change;
    // at the end only when a change could not be written.
    void loadDwonloadInfo();
    void flushDownloadInfo();
    // Download requests and commands of the download page (browsercontextimpl_downloads.cpp).
    void changeDownloadState(int32_t downloadId, int32_t state);
    bool isDownloadFile(const QString &path) const;
    // Has the main window (else pageView) show a download notice on a later turn.
    void noticeLater(BrowserView *pageView, void (BrowserView::*notice)());
    // Whether the page is the main window's only page: closing it would close the window and
    // end the client.
    bool isMainWindowsOwnPage(int browserId) const;
    void deleteDownloadFile(const QString &path, int32_t recordNumber);
    void saveDownloadInfo();

    std::unique_ptr<vennic::KovBrowserHost> m_host;
    // The page command being handed to a window, for DeferReply; empty between commands.
    struct ServedCall {
        std::weak_ptr<vennic::Browser> page;
        std::string fullName;
    } m_servedCall;
    // A page's last load error, which its error page shows and retries: the code as signed
    // decimal text and the address that failed. By browser id: each tab keeps its own.
    struct LoadFailure {
        std::string errorCode;
        QString failedUrl;
    };
    std::unordered_map<int, LoadFailure> m_loadFailures;
    // The window each known page belongs to, by browser id.
    std::unordered_map<int, std::unique_ptr<BrowserRecord>> m_browsers;
    // The window registry in the order of registration: container handle -> window.
    std::vector<std::pair<vennic::WindowHandle, std::unique_ptr<BrowserView>>> m_views;
    // Windows closed and waiting for their destruction.
    std::vector<std::unique_ptr<BrowserView>> m_closingViews;
    BrowserView *m_mainView = nullptr;     // not owned
    BrowserView *m_browserView = nullptr;  // not owned; at most one tabbed browser window
    BrowserView *m_currentView = nullptr;  // not owned
    std::vector<int> m_downloadPageIds;
    // Pause, resume and cancel requests waiting for their download's next update; at most
    // kMaxPendingStateChanges, the oldest dropped first.
    static constexpr size_t kMaxPendingStateChanges = 64;
    std::vector<StateChange> m_pendingStateChanges;
    std::vector<DownloadState> m_downloadStates;
    std::vector<DownloadRecord> m_downloadRecords;
    bool m_downloadRecordUnsaved = false;   // the last write of the record failed
    std::vector<PausedDownload> m_pausedDownloads;
    std::vector<RunningDownload> m_runningDownloads;
    // Bounds the deferred destruction of closed windows to the context's life.
    QObject m_destroyGuard;
};
