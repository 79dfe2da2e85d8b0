/*
 * Builds a download item from a filled-in state and answers every query from that stored copy. No
 * getter asks the engine or computes anything, so the answers stay as they were when the item was
 * created.
 */
#include "vennic/client/download_item.h"

namespace vennic {

RefPtr<DownloadItem> DownloadItem::Create(const State &state)
{
    // The state is copied whole, so later changes to the caller's State do not reach the item.
    // Nothing here updates m_state afterwards; newer progress needs another item.
    auto item = std::make_shared<DownloadItem>();
    item->m_state = state;
    return item;
}

bool DownloadItem::IsValid() const { return m_state.valid; }
bool DownloadItem::IsInProgress() const { return m_state.inProgress; }
bool DownloadItem::IsComplete() const { return m_state.complete; }
bool DownloadItem::IsCanceled() const { return m_state.canceled; }
int64_t DownloadItem::GetCurrentSpeed() const { return m_state.currentSpeed; }
int DownloadItem::GetPercentComplete() const { return m_state.percentComplete; }
int64_t DownloadItem::GetTotalBytes() const { return m_state.totalBytes; }
int64_t DownloadItem::GetReceivedBytes() const { return m_state.receivedBytes; }
QDateTime DownloadItem::GetStartTime() const { return m_state.startTime; }
QDateTime DownloadItem::GetEndTime() const { return m_state.endTime; }
QString DownloadItem::GetFullPath() const { return m_state.fullPath; }
uint32_t DownloadItem::GetId() const { return m_state.id; }
QString DownloadItem::GetURL() const { return m_state.url; }
QString DownloadItem::GetOriginalUrl() const { return m_state.originalUrl; }
QString DownloadItem::GetSuggestedFileName() const { return m_state.suggestedFileName; }
QString DownloadItem::GetContentDisposition() const { return m_state.contentDisposition; }
QString DownloadItem::GetMimeType() const { return m_state.mimeType; }

}  // namespace vennic
