#pragma once
// Serves archive-host requests that arrive under the archive schemes, reading each answer off
// the main thread. What cannot be read is sent back to the network and remembered, so it is
// not sent to the archive again.

#include <QWebEngineUrlSchemeHandler>

namespace vennic {

class ArchiveSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    explicit ArchiveSchemeHandler(QObject *parent = nullptr);
    void requestStarted(QWebEngineUrlRequestJob *job) override;
};

}  // namespace vennic
