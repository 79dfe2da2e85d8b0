#pragma once
// Refuses service-worker scripts of archive hosts. A service worker answers its pages in the
// client's place, before any archive is asked, and keeps doing so across runs; an archive host's
// pages are the client's to answer. The scripts are fetched for no page, so only a profile's
// interceptor sees them.

#include <QWebEngineUrlRequestInterceptor>

namespace vennic {

class ArchiveHostWorkerGate : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
};

}  // namespace vennic
