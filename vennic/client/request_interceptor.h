#pragma once
// Inside vennic only: the request interceptor of one page. Qt calls it on the main thread for
// every request of the page (navigations included); it applies the engine client's request
// policy and, where the page has no archive interception (the fallback), sends requests that an
// archive answers to the archive scheme. It never waits.

#include <QWebEngineUrlRequestInterceptor>

#include <memory>

namespace vennic {

class Browser;

class RequestInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    explicit RequestInterceptor(std::weak_ptr<Browser> browser);
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    std::weak_ptr<Browser> m_browser;
};

}  // namespace vennic
