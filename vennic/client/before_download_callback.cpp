#include "vennic/client/before_download_callback.h"

namespace vennic {

BeforeDownloadCallback::BeforeDownloadCallback(Handler handler) : m_handler(std::move(handler)) {}

BeforeDownloadCallback::~BeforeDownloadCallback()
{
    if (auto handler = std::exchange(m_handler, nullptr))
        handler(false, QString(), false);
}

void BeforeDownloadCallback::Continue(const QString &download_path, bool show_dialog)
{
    if (auto handler = std::exchange(m_handler, nullptr))
        handler(true, download_path, show_dialog);
}

}  // namespace vennic
