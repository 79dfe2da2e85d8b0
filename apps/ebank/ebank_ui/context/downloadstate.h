#pragma once

#include "vennic/client/browser.h"
#include "vennic/client/download_item.h"
#include "vennic/client/download_item_callback.h"
#include "vennic/client/engine_types.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

// What the application context keeps of the downloads of one run. The download id is the
// engine's, unique within the run only; it is not a record number.

// A pause (0), resume (1) or cancel (2) request of a download page, waiting for the next
// update of its download.
struct StateChange {
    int32_t downloadId;
    int32_t state;
};

// The state text of a download begun in this run: "resume", "pause" or "cancel".
struct DownloadState {
    int32_t downloadId;
    std::string state;
};

// A download stopped by a pause request, with the control of the update that paused it.
struct PausedDownload {
    int32_t downloadId;
    vennic::RefPtr<vennic::DownloadItemCallback> callback;
};

// A download that was given a path and has not ended: its path may not be given to another
// download and may be opened by the download page.
struct RunningDownload {
    int32_t downloadId;
    QString path;
    qint64 startTime;  // Unix seconds, when the engine gives none
    qint64 endTime;    // Unix seconds when it was first seen ended; 0 before
    // Runs the download's last update again, so that a request is applied even when the
    // engine reports nothing more (a stalled transfer).
    std::function<void()> repeatUpdate;
};
