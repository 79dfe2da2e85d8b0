#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

class QSslCertificate;
class QSslKey;
class QTcpServer;
class QTcpSocket;

namespace testsupport {

// A scripted HTTP/1.1 server on 127.0.0.1 and a free port, living in the test's own thread:
// it answers while the code under test waits in an event loop (nested or QTRY_*).
// Each response closes its connection. Unscripted paths get 404 with the body "not found".
class LoopbackHttpServer : public QObject
{
    Q_OBJECT

public:
    // How much of a response goes out before the server stops.
    enum class Delivery {
        Complete,            // status line, headers, whole body, then close
        StallBeforeHeaders,  // read the request and answer nothing, connection kept open
        StallMidBody,        // headers and bodyBytesSent bytes of the body, connection kept open
        CutBeforeHeaders,    // read the request and close the connection (an empty response)
        ResetBeforeHeaders,  // read the request and reset the connection (TCP RST)
        CutMidBody,          // headers and bodyBytesSent bytes of the body, then close
    };

    struct Response
    {
        int status = 200;
        QByteArray statusText;  // written in the status line instead of the number when set ("000")
        QByteArray reason;   // empty: a standard phrase for the status
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        Delivery delivery = Delivery::Complete;
        int bodyBytesSent = -1;          // for the mid-body modes; -1: half of the body
        bool sendContentLength = true;   // Content-Length states the whole body's size
    };

    struct Request
    {
        QByteArray method;
        QByteArray target;   // path and query as sent
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const;  // case-insensitive; empty when absent
    };

    explicit LoopbackHttpServer(QObject *parent = nullptr);
    // On this port of 127.0.0.1 (0: a free one), for pages whose origin a test trusts.
    explicit LoopbackHttpServer(quint16 port, QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    // Speaks https from now on, with this certificate and key.
    void useTls(const QSslCertificate &certificate, const QSslKey &key);

    bool isListening() const;
    quint16 port() const;
    // http://127.0.0.1:<port> (https after useTls) followed by the path (which may carry a query).
    QUrl url(const QString &pathAndQuery = QStringLiteral("/")) const;

    // Scripts the answer for a path. A target with a query is matched whole first, then by its
    // path alone.
    void setResponse(const QString &path, const Response &response);
    void setDefaultResponse(const Response &response);

    // Every request received so far, in arrival order.
    QList<Request> requests() const;
    int requestCount() const;

    // Convenience responses.
    static Response ok(const QByteArray &body, const QByteArray &contentType = "application/octet-stream");
    static Response status(int code, const QByteArray &body = QByteArray());
    static Response redirect(int code, const QByteArray &location);

    // A 127.0.0.1 address on a port that nothing listens on (connections are refused).
    static QUrl refusedUrl(const QString &pathAndQuery = QStringLiteral("/"));

signals:
    void requestReceived(const testsupport::LoopbackHttpServer::Request &request);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const Request &request);
    Response responseFor(const QByteArray &target) const;

    QTcpServer *m_server;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QHash<QString, Response> m_responses;
    Response m_default;
    QList<Request> m_requests;
};

}  // namespace testsupport
