#pragma once
// Inside vennic only: turns the signals and overrides of one Qt WebEngine page into the
// engine callbacks of its ClientHandler.

#include "vennic/client/engine_types.h"

#include <QDateTime>
#include <QWebEnginePage>

#include <memory>

namespace vennic {

class Browser;
class ClientHandler;
class RequestInterceptor;

class PageAdapter : public QWebEnginePage {
    Q_OBJECT
public:
    PageAdapter(QWebEngineProfile *profile, QObject *parent);
    ~PageAdapter() override;

    void Attach(const std::shared_ptr<Browser> &browser);
    std::shared_ptr<Browser> GetBrowser() const;
    // Closes the page without running its unload handling.
    void CloseNow();
    // Whether the user pressed a key or mouse button in the page within the last seconds.
    bool HasRecentUserGesture() const;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    bool certificateError(const QWebEngineCertificateError &error) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onLoadStarted();
    void onLoadFinished(bool ok);
    void reportLoadError(const QUrl &failedUrl, const QVariant &errorName);
    void watchInput();
    std::shared_ptr<ClientHandler> client() const;

    std::weak_ptr<Browser> m_browser;
    std::unique_ptr<RequestInterceptor> m_interceptor;
    QUrl m_iconUrl;
    QDateTime m_lastGesture;
    QObject *m_watchedInput = nullptr;
    bool m_closing = false;
};

}  // namespace vennic
