#pragma once
// The browser side of the request wrapper script: while the crypto switch is on, every page's
// channel carries this object, and the page's XMLHttpRequests and fetches with the method
// POST, PUT or DELETE ask it before they leave (the engine client's request-header hook, with
// the headers and body the page set) and, when the request leaves marked "usesecbody", once
// more with the whole response body (the engine client's body filter).
//
// Answers go back as slot results, so only the document that asked hears them; nothing is
// broadcast. A page reaches the hooks only for itself: the browser and frame are its own, and
// the body filter runs only for a request whose header hook this page asked and whose
// request the engine then saw this page send, with the address, method and headers of that
// question, once.
//
// Inside vennic only; main thread only.

#include "vennic/client/engine_types.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <deque>
#include <map>
#include <memory>

class QWebChannel;

namespace vennic {

class Browser;
class Request;

class PageRequestHooks : public QObject {
    Q_OBJECT
public:
    // With the crypto switch on: puts the hooks on the page's channel and the wrapper script
    // in the page. With it off nothing is wrapped.
    static void Attach(const RefPtr<Browser> &browser, QWebChannel *channel);
    static QString ObjectName();

    enum class Asked { No, Declined, Taken };
    // For the request policy, as the engine sends a page's request: whether the page's script
    // already asked the header hook for it, and whether the delegate took it. Each question
    // answers one request. A form post navigation gets the fields the page posted as its post
    // data (and their content type), and is not asked yet.
    static Asked TakeAsked(const RefPtr<Browser> &browser, const RefPtr<Request> &request);

public slots:
    // {use, headers: [[name, value], ...], ticket, question}: use when the delegate's headers
    // are to go; ticket non-empty when the response body is to come back through
    // filterResponse; question names this answer for settled.
    QVariantMap beforeLoad(const QString &method, const QString &url, const QVariantList &headers,
                           const QString &base64Body);
    // The request of the answer named question has ended or will never leave: the answer
    // stays with it and serves no later request.
    void settled(const QString &question);
    // The fields of a form the page is posting (URL-encoded or plain text), for the header
    // hook of its navigation.
    void formPost(const QString &url, const QString &contentType, const QString &body);
    // {body}: the body as the delegate left it; empty when the ticket is unknown.
    QVariantMap filterResponse(const QString &ticket, int status, const QString &statusText, const QString &url,
                               const QString &headerText, const QString &base64Body);

private:
    PageRequestHooks(const RefPtr<Browser> &browser, QObject *parent);
    void giveFormPost(const RefPtr<Request> &request, const QUrl &url);

    struct Question {
        QString id;
        QString method;
        QUrl url;
        bool taken;
        QString ticket;
    };
    struct Ticket {
        RefPtr<Request> request;
        bool sent = false;
    };

    std::weak_ptr<Browser> m_browser;
    std::deque<Question> m_questions;       // asked, the request not yet seen leaving
    std::map<QString, Ticket> m_tickets;    // responses the body filter waits for
    struct FormPost {
        QUrl url;
        QString contentType;
        QByteArray body;
    };
    std::deque<FormPost> m_formPosts;       // posted, the navigation not yet seen leaving
};

}  // namespace vennic
