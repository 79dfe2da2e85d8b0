#include "testsupport/loopback_http_server.h"

#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>

namespace testsupport {
namespace {

// Hands out plain sockets, or sockets that run the TLS server handshake once a certificate is set.
class Listener : public QTcpServer
{
public:
    using QTcpServer::QTcpServer;
    QSslConfiguration tls;
    bool tlsOn = false;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (!tlsOn) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setSslConfiguration(tls);
        socket->startServerEncryption();
        addPendingConnection(socket);
    }
};

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

bool parseHead(const QByteArray &head, LoopbackHttpServer::Request *request)
{
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty())
        return false;
    const QList<QByteArray> first = lines.first().trimmed().split(' ');
    if (first.size() < 2)
        return false;
    request->method = first.at(0);
    request->target = first.at(1);
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        request->headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return true;
}

}  // namespace

QByteArray LoopbackHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

LoopbackHttpServer::LoopbackHttpServer(QObject *parent) : LoopbackHttpServer(0, parent) {}

LoopbackHttpServer::LoopbackHttpServer(quint16 port, QObject *parent)
    : QObject(parent), m_server(new Listener(this)), m_default(status(404, "not found"))
{
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
    m_server->listen(QHostAddress::LocalHost, port);
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

void LoopbackHttpServer::useTls(const QSslCertificate &certificate, const QSslKey &key)
{
    auto *listener = static_cast<Listener *>(m_server);
    listener->tls = QSslConfiguration::defaultConfiguration();
    listener->tls.setLocalCertificate(certificate);
    listener->tls.setPrivateKey(key);
    listener->tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    listener->tlsOn = true;
}

bool LoopbackHttpServer::isListening() const
{
    return m_server->isListening();
}

quint16 LoopbackHttpServer::port() const
{
    return m_server->serverPort();
}

QUrl LoopbackHttpServer::url(const QString &pathAndQuery) const
{
    const QString scheme = static_cast<Listener *>(m_server)->tlsOn ? QStringLiteral("https") : QStringLiteral("http");
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(port()).arg(pathAndQuery));
}

void LoopbackHttpServer::setResponse(const QString &path, const Response &response)
{
    m_responses.insert(path, response);
}

void LoopbackHttpServer::setDefaultResponse(const Response &response)
{
    m_default = response;
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    return m_requests;
}

int LoopbackHttpServer::requestCount() const
{
    return m_requests.size();
}

LoopbackHttpServer::Response LoopbackHttpServer::ok(const QByteArray &body, const QByteArray &contentType)
{
    Response r;
    r.body = body;
    r.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    return r;
}

LoopbackHttpServer::Response LoopbackHttpServer::status(int code, const QByteArray &body)
{
    Response r;
    r.status = code;
    r.body = body;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain")));
    return r;
}

LoopbackHttpServer::Response LoopbackHttpServer::redirect(int code, const QByteArray &location)
{
    Response r = status(code, "moved");
    r.headers.append(qMakePair(QByteArray("Location"), location));
    return r;
}

QUrl LoopbackHttpServer::refusedUrl(const QString &pathAndQuery)
{
    // Take a free port from the system and give it back: nothing listens there afterwards.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(pathAndQuery));
}

void LoopbackHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        m_pending.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::onReadyRead(QTcpSocket *socket)
{
    auto it = m_pending.find(socket);
    if (it == m_pending.end()) {
        socket->readAll();  // already answered; ignore anything further
        return;
    }
    it.value() += socket->readAll();
    const QByteArray &buffer = it.value();
    const int headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    Request request;
    if (!parseHead(buffer.left(headEnd), &request)) {
        m_pending.erase(it);
        socket->disconnectFromHost();
        return;
    }
    const int length = request.header("Content-Length").toInt();
    if (buffer.size() - headEnd - 4 < length)
        return;
    request.body = buffer.mid(headEnd + 4, length);
    m_pending.erase(it);
    m_requests.append(request);
    emit requestReceived(request);
    respond(socket, request);
}

LoopbackHttpServer::Response LoopbackHttpServer::responseFor(const QByteArray &target) const
{
    const QString full = QString::fromUtf8(target);
    auto it = m_responses.constFind(full);
    if (it != m_responses.constEnd())
        return it.value();
    const int q = full.indexOf(QLatin1Char('?'));
    if (q >= 0) {
        it = m_responses.constFind(full.left(q));
        if (it != m_responses.constEnd())
            return it.value();
    }
    return m_default;
}

void LoopbackHttpServer::respond(QTcpSocket *socket, const Request &request)
{
    const Response r = responseFor(request.target);
    if (r.delivery == Delivery::StallBeforeHeaders)
        return;
    if (r.delivery == Delivery::CutBeforeHeaders) {
        socket->disconnectFromHost();
        return;
    }
    if (r.delivery == Delivery::ResetBeforeHeaders) {
        // Closing with a zero linger time sends RST instead of FIN.
        const linger resetOnClose = {1, 0};
        ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &resetOnClose, sizeof resetOnClose);
        socket->abort();
        return;
    }

    QByteArray head = "HTTP/1.1 " + (r.statusText.isEmpty() ? QByteArray::number(r.status) : r.statusText) + ' '
                      + (r.reason.isEmpty() ? reasonPhrase(r.status) : r.reason) + "\r\n";
    for (const auto &h : r.headers)
        head += h.first + ": " + h.second + "\r\n";
    if (r.sendContentLength)
        head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);

    const bool midBody = r.delivery == Delivery::StallMidBody || r.delivery == Delivery::CutMidBody;
    if (!midBody) {
        socket->write(r.body);
        socket->disconnectFromHost();
        return;
    }
    const int sent = r.bodyBytesSent < 0 ? r.body.size() / 2 : qMin(r.bodyBytesSent, r.body.size());
    socket->write(r.body.left(sent));
    socket->flush();
    if (r.delivery == Delivery::CutMidBody)
        socket->disconnectFromHost();
}

}  // namespace testsupport
