#pragma once
// Completes a page's file chooser. The first call counts; a callback dropped unanswered cancels.

#include "vennic/client/engine_types.h"

#include <QString>
#include <functional>
#include <vector>

namespace vennic {

class FileDialogCallback {
public:
    using Handler = std::function<void(bool accepted, int selected_accept_filter,
                                       const std::vector<QString> &file_paths)>;
    explicit FileDialogCallback(Handler handler);
    ~FileDialogCallback();

    void Continue(int selected_accept_filter, const std::vector<QString> &file_paths);
    void Cancel();

private:
    Handler m_handler;
};

}  // namespace vennic
