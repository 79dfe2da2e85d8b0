#pragma once
// The browser side of one page's message channel: the one object on the page's own
// QWebChannel (a channel is never shared, since its signals reach every client).
//
// post() is where a page's message enters the engine: it becomes a ProcessMessage from the
// main frame's document that sent it (the newest one when it arrives, vennic/relay/
// document_marker.h), handed to the page's ClientHandler (OnProcessMessageReceived) with a frame
// of that document (Frame::OfDocument): its address and standing tell the receiver who sent it.
// A message of a document whose standing the relay has not settled yet waits for it, and the
// page's later messages wait behind it, so they keep their order. A message the engine sends to
// the page (Frame::SendProcessMessage) is offered to the renderer message hook of KovUtil first
// and, unless the hook takes it, goes to the page as reply().
//
// Inside vennic only; main thread only.

#include "vennic/client/engine_types.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include <cstdint>
#include <deque>
#include <memory>

namespace vennic {

class Browser;

class PageChannel : public QObject {
    Q_OBJECT
public:
    // Gives the browser's page its channel, once; call before the page loads.
    static void Attach(const RefPtr<Browser> &browser);
    // The channel object's name, as the page script looks it up.
    static QString ObjectName();

public slots:
    void post(const QString &fullName, const QVariantList &typedArgs);

signals:
    void reply(const QString &fullName, const QVariantList &values);

private:
    PageChannel(const RefPtr<Browser> &browser, QObject *parent);
    // Hands on the waiting messages whose documents have settled, in order.
    void deliverSettled();
    // The first waiting message's document was never settled in time: not the client's.
    void giveUp();

    struct Waiting {
        uint64_t document;
        QString fullName;
        QVariantList typedArgs;
    };
    std::weak_ptr<Browser> m_browser;
    std::deque<Waiting> m_waiting;
    QTimer m_deadline;
};

}  // namespace vennic
