// The application context: downloads, the download record and the download pages.
//
// A download gets a name that no record, file or running download has, is saved without a
// dialog where the page's window says, and is reported to every download page the context
// opened while that page still shows the download page's address; a completed one is
// appended to the record, which is written at once.
#include "apps/ebank/ebank_ui/context/browsercontextimpl.h"

#include "apps/ebank/ebank_ui/context/browsercontextimplprivate.h"
#include "apps/ebank/ebank_ui/context/builtinpages.h"
#include "apps/ebank/ebank_ui/context/downloadnames.h"
#include "apps/ebank/ebank_ui/context/downloadrecordfile.h"
#include "apps/ebank/services/config/datapaths.h"
#include "vennic/common/utils.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iostream>

namespace {

constexpr size_t kMaxFileNameBytes = sizeof(DownloadRecord::filename) - 1;
constexpr size_t kMaxSavePathBytes = sizeof(DownloadRecord::SavePath) - 1;

// Local time of Unix seconds as "YYYY-MM-DD hh:mm:ss".
std::string timeText(qint64 seconds)
{
    const time_t t = time_t(seconds);
    struct tm local {};
    localtime_r(&t, &local);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

qint64 secondsOf(const QDateTime &time, qint64 fallback)
{
    return time.isValid() ? time.toSecsSinceEpoch() : fallback;
}

// The part of a path after its last "/"; the whole path when it has none.
std::string lastComponent(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct DownloadObject {
    int nID;
    std::string filename, bytesReceived, totalBytes;
    bool bIsComplete;
    std::string state, StartTime, EndTime, SavePath;
};

std::string objectText(const DownloadObject &o)
{
    Json::Value value(Json::objectValue);
    value["nID"] = o.nID;
    value["filename"] = o.filename;
    value["bytesReceived"] = o.bytesReceived;
    value["totalBytes"] = o.totalBytes;
    value["bIsComplete"] = o.bIsComplete;
    value["state"] = o.state;
    value["StartTime"] = o.StartTime;
    value["EndTime"] = o.EndTime;
    value["SavePath"] = o.SavePath;
    return value.toStyledString();
}

DownloadObject objectOf(const DownloadRecord &r)
{
    using ebank_ui::RecordFieldText;
    return {r.nID,
            RecordFieldText(r.filename),
            RecordFieldText(r.bytesReceived),
            RecordFieldText(r.totalBytes),
            r.bIsComplete != 0,
            RecordFieldText(r.state),
            RecordFieldText(r.StartTime),
            RecordFieldText(r.EndTime),
            RecordFieldText(r.SavePath)};
}

QString call(const char *function, const std::string &text)
{
    const std::string script = std::string("if(typeof(window.vue.") + function + ") === 'function') {window.vue."
        + function
        + "(" + text + ");}";
    return QString::fromStdString(script);
}

void runScript(const vennic::RefPtr<vennic::Browser> &browser, const QString &script)
{
    if (vennic::RefPtr<vennic::Frame> frame = browser ? browser->GetMainFrame() : nullptr)
        frame->ExecuteJavaScript(script, QString::fromStdWString(g_downloadPageUrl), 0);
}

// The page when it still shows the download page; null once it has gone elsewhere, so file
// names and local paths never reach another site.
vennic::RefPtr<vennic::Browser> showingDownloadPage(const vennic::RefPtr<vennic::Browser> &page)
{
    const vennic::RefPtr<vennic::Frame> frame = page ? page->GetMainFrame() : nullptr;
    return frame && ebank_ui::IsDownloadPageUrl(frame->GetURL().toStdWString()) ? page : nullptr;
}

bool mainFrameIsBlank(const vennic::RefPtr<vennic::Browser> &browser)
{
    vennic::RefPtr<vennic::Frame> frame = browser ? browser->GetMainFrame() : nullptr;
    return frame && frame->GetURL().isEmpty();
}

// Bytes a name may take in a folder whose save paths begin with folderBytes bytes: the record
// holds 99 bytes of name and 255 of path, and numbering may add a "(n)" later.
size_t nameRoom(size_t folderBytes)
{
    const size_t pathRoom = folderBytes < kMaxSavePathBytes ? kMaxSavePathBytes - folderBytes : 0;
    const size_t room = std::min(kMaxFileNameBytes, pathRoom);
    return room > ebank_ui::kMaxDownloadNumberBytes ? room - ebank_ui::kMaxDownloadNumberBytes : 0;
}

// A save path as the engine will hold it: absolute, with "." and ".." resolved.
std::string savedPath(const std::wstring &path)
{
    return QFileInfo(QString::fromStdWString(path)).absoluteFilePath().toStdString();
}

// Whether the saved file's path and name fit the record whole and the name is not one the
// desktop runs.
bool recordable(const std::string &path)
{
    const std::string name = lastComponent(path);
    return path.size() <= kMaxSavePathBytes && name.size() <= kMaxFileNameBytes && !ebank_ui::RunsWhenOpened(name);
}

}  // namespace

void BrowserContextImpl::OnBeforeDownload(vennic::RefPtr<vennic::Browser> browser,
                                          vennic::RefPtr<vennic::DownloadItem> downloadItem,
                                          const QString &suggestedName,
                                          vennic::RefPtr<vennic::BeforeDownloadCallback> callback)
{
    if (!downloadItem || !callback)
        return;
    const int32_t id = int32_t(downloadItem->GetId());
    d->m_downloadStates.push_back({id, "resume"});

    std::wstring path;
    BrowserView *view = GetViewByBrowser(browser);
    if (view) {
        std::vector<std::string> recordNames;
        for (const DownloadRecord &record : d->m_downloadRecords)
            recordNames.push_back(ebank_ui::RecordFieldText(record.filename));
        auto pathOf = [view](const std::string &name) {
            return view->GetSaveFilePath(vennic::utils::utf8_decode(name));
        };
        // Taken: a file (or a link, even a broken one) on disk, or the path of a running download.
        auto taken = [&](const std::string &name) {
            const QString candidate = QString::fromStdWString(pathOf(name));
            if (candidate.isEmpty())
                return false;
            const QFileInfo info(candidate);
            if (info.exists() || info.isSymLink())
                return true;
            return std::any_of(d->m_runningDownloads.begin(), d->m_runningDownloads.end(),
                               [&](const RunningDownload &running) { return running.path == candidate; });
        };
        // The folder part of this window's save paths ("<folder>/"), measured on a name of its own.
        const std::string probe = "download";
        const std::wstring probePath = pathOf(probe);
        if (!probePath.empty()) {
            const size_t folderBytes = savedPath(probePath).size() - probe.size();
            const std::string fitted = ebank_ui::SavedDownloadName(
                vennic::utils::utf8_encode(suggestedName.toStdWString()), nameRoom(folderBytes));
            const std::string name =
                fitted.empty() ? std::string() : ebank_ui::UniqueDownloadName(fitted, recordNames, taken);
            if (!name.empty())
                path = pathOf(name);
            if (path.empty() || !recordable(savedPath(path))) {
                path.clear();
                qWarning().noquote()
                    << QStringLiteral("Download refused: no free file name fits a download folder of %1 bytes")
                           .arg(folderBytes);
                d->noticeLater(view, &BrowserView::showDownloadFailedWnd);
            }
        }
    }

    if (!path.empty()) {
        const QString target = QString::fromStdWString(path);
        callback->Continue(target, false);
        d->m_runningDownloads.push_back({id, target, QDateTime::currentSecsSinceEpoch(), 0, nullptr});
        d->noticeLater(view, &BrowserView::showStartDownloadWnd);
        return;
    }
    // Not continued: the engine drops the download. A blank page opened only for it goes, but
    // not the main window's own page, whose first address may be a download that was refused.
    if (browser && mainFrameIsBlank(browser) && !d->isMainWindowsOwnPage(browser->GetIdentifier()))
        d->m_host->DelPage(browser->GetIdentifier());
}

void BrowserContextImpl::OnDownloadUpdated(vennic::RefPtr<vennic::Browser> browser,
                                           vennic::RefPtr<vennic::DownloadItem> downloadItem,
                                           vennic::RefPtr<vennic::DownloadItemCallback> callback)
{
    if (!downloadItem)
        return;
    const int32_t id = int32_t(downloadItem->GetId());
    const std::string fullPath = downloadItem->GetFullPath().toStdString();
    std::cout << "path: " << fullPath << std::endl;

    const bool complete = downloadItem->IsComplete();
    const bool cancelled = downloadItem->IsCanceled();
    // Neither running nor complete nor cancelled: the engine gave up on the transfer.
    const bool failed = !complete && !cancelled && !downloadItem->IsInProgress();
    const bool ended = complete || cancelled || failed;
    if (failed)
        qWarning() << "Download failed:" << downloadItem->GetFullPath();

    // The requests waiting for this download, taken out first: the engine may report the
    // download again from inside a pause, resume or cancel.
    std::vector<int32_t> requests;
    for (auto it = d->m_pendingStateChanges.begin(); it != d->m_pendingStateChanges.end();) {
        if (it->downloadId == id) {
            requests.push_back(it->state);
            it = d->m_pendingStateChanges.erase(it);
        } else {
            ++it;
        }
    }
    std::string state;
    bool applied = false;
    for (int32_t code : requests) {
        switch (code) {
        case 0: state = "pause", applied = true; break;
        case 1: state = "resume", applied = true; break;
        case 2: state = "cancel", applied = true; break;
        default: break;
        }
    }

    auto entry = std::find_if(d->m_downloadStates.begin(), d->m_downloadStates.end(),
                              [id](const DownloadState &s) { return s.downloadId == id; });
    if (entry != d->m_downloadStates.end()) {
        if (applied) {
            entry->state = state;
        } else {
            state = entry->state;
            if (ended)
                d->m_downloadStates.erase(entry);
        }
    }
    // An end without completion that no request asked for (the engine could not create or
    // write the file) is reported as cancelled, so the page does not show it running.
    if ((failed || cancelled) && !applied)
        state = "cancel";

    // The running download: its times, and its last update kept for requests to come.
    qint64 startTime = 0, endTime = 0;
    auto running = std::find_if(d->m_runningDownloads.begin(), d->m_runningDownloads.end(),
                                [id](const RunningDownload &r) { return r.downloadId == id; });
    if (running != d->m_runningDownloads.end()) {
        if (ended && running->endTime == 0)
            running->endTime = QDateTime::currentSecsSinceEpoch();
        startTime = running->startTime;
        endTime = running->endTime;
        if (ended) {
            d->m_runningDownloads.erase(running);
        } else {
            std::weak_ptr<vennic::Browser> page = browser;
            running->repeatUpdate = [this, page, downloadItem, callback] {
                if (auto live = page.lock())
                    OnDownloadUpdated(live, downloadItem, callback);
            };
        }
    }
    // The requests themselves, in order, once the state text and the times are kept: the
    // engine may report the download again from inside them.
    for (int32_t code : requests) {
        if (!callback)
            break;
        if (code == 0) {
            d->m_pausedDownloads.push_back({id, callback});
            callback->Pause();
        } else if (code == 1) {
            callback->Resume();
        } else if (code == 2) {
            callback->Cancel();
        }
    }

    if (ended) {
        d->m_pausedDownloads.erase(std::remove_if(d->m_pausedDownloads.begin(), d->m_pausedDownloads.end(),
                                                  [id](const PausedDownload &p) { return p.downloadId == id; }),
                                   d->m_pausedDownloads.end());
    }

    if (!fullPath.empty()) {
        const size_t slash = fullPath.find_last_of('/');
        std::cout << "find_last_of nPos1 :" << (slash == std::string::npos ? -1 : long(slash)) << std::endl;
        std::cout << "find_last_of nPos1 :" << lastComponent(fullPath) << std::endl;

        DownloadObject object{int(id),
                              lastComponent(fullPath),
                              std::to_string(downloadItem->GetReceivedBytes()),
                              std::to_string(downloadItem->GetTotalBytes()),
                              complete,
                              state,
                              timeText(secondsOf(downloadItem->GetStartTime(), startTime)),
                              timeText(secondsOf(downloadItem->GetEndTime(), endTime)),
                              fullPath};
        std::string text = objectText(object);
        const std::vector<int> pages = d->m_downloadPageIds;
        for (int pageId : pages) {
            if (vennic::RefPtr<vennic::Browser> page = showingDownloadPage(d->m_host->GetBrowser(pageId))) {
                std::cout << "window.vue.DownloadUpdated: " << text << std::endl;
                runScript(page, call("DownloadUpdated", text));
            }
        }

        if (complete) {
            DownloadRecord record = ebank_ui::EmptyDownloadRecord();
            record.nID = ebank_ui::NextDownloadRecordNumber(d->m_downloadRecords);
            ebank_ui::SetRecordFieldText(record.filename, object.filename);
            ebank_ui::SetRecordFieldText(record.bytesReceived, object.bytesReceived);
            ebank_ui::SetRecordFieldText(record.totalBytes, object.totalBytes);
            record.bIsComplete = 1;
            ebank_ui::SetRecordFieldText(record.state, object.state);
            ebank_ui::SetRecordFieldText(record.StartTime, object.StartTime);
            ebank_ui::SetRecordFieldText(record.EndTime, object.EndTime);
            // A cut path would name another file, which the page could then open or delete.
            if (!ebank_ui::SetRecordFieldText(record.SavePath, object.SavePath))
                ebank_ui::SetRecordFieldText(record.SavePath, std::string());
            // The oldest record goes first when the file would grow past what is read back.
            if (d->m_downloadRecords.size() >= ebank_ui::kMaxDownloadRecords)
                d->m_downloadRecords.erase(d->m_downloadRecords.begin());
            d->m_downloadRecords.push_back(record);
            d->saveDownloadInfo();

            object.nID = record.nID;
            text = objectText(object);
            for (int pageId : pages) {
                if (vennic::RefPtr<vennic::Browser> page = showingDownloadPage(d->m_host->GetBrowser(pageId))) {
                    std::cout << "window.vue.UpdateDownloadedJsonArry: " << text << std::endl;
                    runScript(page, call("UpdateDownloadedJsonArry", text));
                }
            }
            d->noticeLater(GetViewByBrowser(browser), &BrowserView::showDownloadCompleteWnd);
        }
    }

    // A blank page opened only for the download goes; the main window's own page stays (its
    // first address may be a download).
    if (ended && browser && mainFrameIsBlank(browser) && !d->isMainWindowsOwnPage(browser->GetIdentifier()))
        d->m_host->DelPage(browser->GetIdentifier());
}

bool BrowserContextImplPrivate::isMainWindowsOwnPage(int browserId) const
{
    const auto page = m_browsers.find(browserId);
    if (!m_mainView || page == m_browsers.end() || page->second->view != m_mainView)
        return false;
    return std::none_of(m_browsers.begin(), m_browsers.end(), [&](const auto &other) {
        return other.first != browserId && other.second->view == m_mainView;
    });
}

void BrowserContextImplPrivate::noticeLater(BrowserView *pageView, void (BrowserView::*notice)())
{
    // Shown on a later turn of the event loop, never inside the engine's download event, and
    // only by a window that still exists then.
    BrowserView *shown = m_mainView ? m_mainView : pageView;
    if (!shown)
        return;
    const vennic::WindowHandle handle = shown->GetContanierHandle();
    QTimer::singleShot(0, &m_destroyGuard, [this, handle, notice] {
        if (BrowserView *stillThere = view(handle))
            (stillThere->*notice)();
    });
}

void BrowserContextImplPrivate::changeDownloadState(int32_t downloadId, int32_t state)
{
    // Only downloads of this run that have not ended can take a request; anything else would
    // wait for an update that never comes.
    if (std::none_of(m_downloadStates.begin(), m_downloadStates.end(),
                     [downloadId](const DownloadState &s) { return s.downloadId == downloadId; }))
        return;
    // A page that floods requests between two updates keeps only its latest ones.
    if (m_pendingStateChanges.size() >= kMaxPendingStateChanges)
        m_pendingStateChanges.erase(m_pendingStateChanges.begin());
    m_pendingStateChanges.push_back({downloadId, state});
    auto paused = std::find_if(m_pausedDownloads.begin(), m_pausedDownloads.end(),
                               [downloadId](const PausedDownload &p) { return p.downloadId == downloadId; });
    if (paused != m_pausedDownloads.end()) {
        vennic::RefPtr<vennic::DownloadItemCallback> callback = paused->callback;
        m_pausedDownloads.erase(paused);
        if (state == 1 && callback)
            callback->Resume();
    }
    // The engine reports a stalled transfer no more; apply the request now with its last update.
    auto running = std::find_if(m_runningDownloads.begin(), m_runningDownloads.end(),
                                [downloadId](const RunningDownload &r) { return r.downloadId == downloadId; });
    if (running != m_runningDownloads.end() && running->repeatUpdate) {
        const std::function<void()> repeat = running->repeatUpdate;
        repeat();
    }
}

bool BrowserContextImplPrivate::isDownloadFile(const QString &path) const
{
    if (path.isEmpty())
        return false;
    const std::string text = path.toStdString();
    for (const DownloadRecord &record : m_downloadRecords) {
        if (ebank_ui::RecordFieldText(record.SavePath) == text)
            return true;
    }
    return std::any_of(m_runningDownloads.begin(), m_runningDownloads.end(),
                       [&](const RunningDownload &r) { return r.path == path; });
}

void BrowserContextImplPrivate::deleteDownloadFile(const QString &path, int32_t recordNumber)
{
    if (path.isEmpty())
        return;
    const std::string text = path.toStdString();
    auto holds = [&](const DownloadRecord &r) { return ebank_ui::RecordFieldText(r.SavePath) == text; };
    auto numbered = [recordNumber](const DownloadRecord &r) { return r.nID == recordNumber; };
    // Numbers read from a file need not be unique: the record that goes is the one whose file
    // goes, the numbered one among several that name the path.
    auto it = std::find_if(m_downloadRecords.begin(), m_downloadRecords.end(),
                           [&](const DownloadRecord &r) { return holds(r) && numbered(r); });
    if (it == m_downloadRecords.end())
        it = std::find_if(m_downloadRecords.begin(), m_downloadRecords.end(), holds);
    if (it != m_downloadRecords.end())
        QFile::remove(path);  // a failed deletion is not reported
    else
        it = std::find_if(m_downloadRecords.begin(), m_downloadRecords.end(), numbered);
    if (it != m_downloadRecords.end()) {
        m_downloadRecords.erase(it);
        saveDownloadInfo();
    }
}

void BrowserContextImplPrivate::syncDownloadInfo(int browserId)
{
    vennic::RefPtr<vennic::Browser> browser = m_host ? m_host->GetBrowser(browserId) : nullptr;
    if (!browser)
        return;
    for (const DownloadRecord &record : m_downloadRecords) {
        const std::string text = objectText(objectOf(record));
        std::cout << "window.vue.DownloadJsonInit: " << text << std::endl;
        runScript(browser, call("DownloadJsonInit", text));
    }
    runScript(browser, QStringLiteral("if(typeof(initList) === 'function') {initList();}"));
}

void BrowserContextImplPrivate::loadDwonloadInfo()
{
    m_downloadRecords = ebank_ui::ReadDownloadRecords(DataPaths::downloadRecordFile());
}

void BrowserContextImplPrivate::saveDownloadInfo()
{
    m_downloadRecordUnsaved = !ebank_ui::WriteDownloadRecords(DataPaths::downloadRecordFile(), m_downloadRecords);
    if (m_downloadRecordUnsaved)
        qWarning() << "The download record could not be written";
}

void BrowserContextImplPrivate::flushDownloadInfo()
{
    std::cout << "flushDownloadInfo" << std::endl;
    // Every change was written when it was made; a file left as it was read keeps even a
    // trailing partial record. Only a change whose write failed is tried again.
    if (m_downloadRecordUnsaved)
        saveDownloadInfo();
}
