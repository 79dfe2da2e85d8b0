#pragma once
// Starts a download at a path of the application's choosing. A download whose callback is
// dropped without Continue is cancelled.

#include "vennic/client/engine_types.h"

#include <QString>
#include <functional>

namespace vennic {

class BeforeDownloadCallback {
public:
    using Handler = std::function<void(bool accepted, const QString &download_path, bool show_dialog)>;
    explicit BeforeDownloadCallback(Handler handler);
    ~BeforeDownloadCallback();

    void Continue(const QString &download_path, bool show_dialog);

private:
    Handler m_handler;
};

}  // namespace vennic
