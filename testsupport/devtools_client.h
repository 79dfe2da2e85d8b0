#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

namespace testsupport {

// Reads the pages of an engine whose remote debugging server listens on 127.0.0.1:port:
// the page list over HTTP and one expression's value over the debugging WebSocket. Calls
// block the calling thread for at most their timeout.
class DevToolsClient
{
public:
    struct Page
    {
        QString id;
        QString url;
        QString title;
    };

    explicit DevToolsClient(quint16 port) : m_port(port) {}

    // The page targets (GET /json/list) but the inspector pages; empty on failure.
    QList<Page> pages(int timeoutMs = 5000) const;
    // Runtime.evaluate of expression in page, returned by value; Undefined on failure or when
    // the expression threw.
    QJsonValue evaluate(const Page &page, const QString &expression, int timeoutMs = 10000) const;

    // Polls the page list, keeping the caller's event loop running, until a page whose URL
    // path is path shows; its id is empty on timeout. seen gets the last list, described.
    Page waitForPage(const QString &path, QString *seen, int timeoutMs = 90000) const;
    // Polls expression in page the same way until it gives expected; the last value otherwise.
    QJsonValue waitForValue(const Page &page, const QString &expression, const QJsonValue &expected,
                            int timeoutMs = 30000) const;

private:
    quint16 m_port;
};

}  // namespace testsupport
