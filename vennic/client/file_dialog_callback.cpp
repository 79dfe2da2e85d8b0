/*
 * Delivers a file chooser's outcome to its handler at most once.
 */
#include "vennic/client/file_dialog_callback.h"

namespace vennic {

FileDialogCallback::FileDialogCallback(Handler handler) : m_handler(std::move(handler)) {}

FileDialogCallback::~FileDialogCallback()
{
    Cancel();
}

void FileDialogCallback::Continue(int selected_accept_filter, const std::vector<QString> &file_paths)
{
    // The member is emptied before the handler runs, so a nested call or the destructor's Cancel
    // finds nothing left to call.
    if (auto handler = std::exchange(m_handler, nullptr))
        handler(true, selected_accept_filter, file_paths);
}

void FileDialogCallback::Cancel()
{
    if (auto handler = std::exchange(m_handler, nullptr))
        handler(false, 0, {});
}

}  // namespace vennic
