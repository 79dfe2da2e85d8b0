/*
 * Turns three calls into one Action value, so whoever creates the object supplies a single
 * function to steer the download.
 */
#pragma once
// Controls a running download.

#include "vennic/client/engine_types.h"

#include <functional>

namespace vennic {

class DownloadItemCallback {
public:
    enum class Action { Cancel, Pause, Resume };
    using Handler = std::function<void(Action action)>;
    explicit DownloadItemCallback(Handler handler);

    void Cancel();
    void Pause();
    void Resume();

private:
    Handler m_handler;
};

}  // namespace vennic
