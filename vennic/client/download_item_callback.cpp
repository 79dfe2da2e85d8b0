/*
 * Passes each request to one handler, which is kept after a call, so Pause, Resume and then Cancel
 * all reach it; an empty handler is skipped.
 */
#include "vennic/client/download_item_callback.h"

namespace vennic {

DownloadItemCallback::DownloadItemCallback(Handler handler) : m_handler(std::move(handler)) {}

void DownloadItemCallback::Cancel()
{
    if (m_handler)
        m_handler(Action::Cancel);
}

void DownloadItemCallback::Pause()
{
    if (m_handler)
        m_handler(Action::Pause);
}

void DownloadItemCallback::Resume()
{
    if (m_handler)
        m_handler(Action::Resume);
}

}  // namespace vennic
