#pragma once
// The browser side of one page's message channel: the one object on the page's own
// QWebChannel (a channel is never shared, since its signals reach every client).
//
// post() is where a page's message enters the engine: it becomes a ProcessMessage from the
// page's main frame, handed to the page's ClientHandler (OnProcessMessageReceived). The
// frame's URL (the page's address) is what tells the receiver who sent it. A message the
// engine sends to the page (Frame::SendProcessMessage) is offered to the renderer message
// hook of KovUtil first and, unless the hook takes it, goes to the page as reply().
//
// Inside vennic only; main thread only.

#include "vennic/client/engine_types.h"

#include <QObject>
#include <QString>
#include <QVariantList>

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

    std::weak_ptr<Browser> m_browser;
};

}  // namespace vennic
