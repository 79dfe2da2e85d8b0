/*
 * Carries a download's figures, names and flags as one value struct behind read-only accessors.
 * The creator fills a State and passes it to Create, and readers share the result through a
 * RefPtr.
 */
#pragma once
// The state of one download at the moment of a download event.

#include "vennic/client/engine_types.h"

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace vennic {

class DownloadItem {
public:
    struct State {
        bool valid = true;
        bool inProgress = false;
        bool complete = false;
        bool canceled = false;
        // Sizes and speed are 64-bit, since a download can pass the 2 GiB limit of a 32-bit int.
        int64_t currentSpeed = 0;
        // Starts at the unknown value rather than 0, so a state nobody filled in does not read as
        // a download at its beginning.
        int percentComplete = -1;
        int64_t totalBytes = 0;
        int64_t receivedBytes = 0;
        QDateTime startTime;
        QDateTime endTime;
        QString fullPath;
        uint32_t id = 0;
        QString url;
        QString originalUrl;
        QString suggestedFileName;
        QString contentDisposition;
        QString mimeType;
    };

    static RefPtr<DownloadItem> Create(const State &state);

    bool IsValid() const;
    bool IsInProgress() const;
    bool IsComplete() const;
    bool IsCanceled() const;
    int64_t GetCurrentSpeed() const;
    // -1 when the total size is unknown.
    int GetPercentComplete() const;
    int64_t GetTotalBytes() const;
    int64_t GetReceivedBytes() const;
    QDateTime GetStartTime() const;
    QDateTime GetEndTime() const;
    QString GetFullPath() const;
    uint32_t GetId() const;
    QString GetURL() const;
    QString GetOriginalUrl() const;
    QString GetSuggestedFileName() const;
    QString GetContentDisposition() const;
    QString GetMimeType() const;

private:
    State m_state;
};

}  // namespace vennic
