#include "testsupport/devtools_client.h"

#include "testsupport/client_process.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QUrl>

namespace testsupport {
namespace {

int remaining(const QElapsedTimer &timer, int timeoutMs)
{
    return qMax(1, timeoutMs - static_cast<int>(timer.elapsed()));
}

// Reads until buffer holds at least n bytes; false on timeout or a closed connection.
bool readAtLeast(QTcpSocket &socket, QByteArray &buffer, int n, const QElapsedTimer &timer, int timeoutMs)
{
    while (buffer.size() < n) {
        if (timer.elapsed() > timeoutMs)
            return false;
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(remaining(timer, timeoutMs)))
            return false;
        buffer += socket.readAll();
    }
    return true;
}

// Reads the response head; what follows it stays in buffer.
bool readHead(QTcpSocket &socket, QByteArray &buffer, QByteArray &head, const QElapsedTimer &timer, int timeoutMs)
{
    int end;
    while ((end = buffer.indexOf("\r\n\r\n")) < 0) {
        if (!readAtLeast(socket, buffer, buffer.size() + 1, timer, timeoutMs))
            return false;
    }
    head = buffer.left(end);
    buffer.remove(0, end + 4);
    return true;
}

QByteArray maskedTextFrame(const QByteArray &payload)
{
    QByteArray frame;
    frame.append(char(0x81));  // final fragment, text
    const quint64 n = static_cast<quint64>(payload.size());
    if (n < 126) {
        frame.append(char(0x80 | n));
    } else if (n < 65536) {
        frame.append(char(0x80 | 126));
        frame.append(char(n >> 8)).append(char(n & 0xff));
    } else {
        frame.append(char(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.append(char((n >> shift) & 0xff));
    }
    // A client must mask; the key need not be secret here.
    const char mask[4] = {0x1f, 0x2e, 0x3d, 0x4c};
    frame.append(mask, 4);
    for (int i = 0; i < payload.size(); ++i)
        frame.append(char(payload[i] ^ mask[i % 4]));
    return frame;
}

// Reads one server frame (servers never mask); false on timeout or a closed connection.
bool readFrame(QTcpSocket &socket, QByteArray &buffer, int &opcode, QByteArray &payload,
               const QElapsedTimer &timer, int timeoutMs)
{
    if (!readAtLeast(socket, buffer, 2, timer, timeoutMs))
        return false;
    opcode = buffer[0] & 0x0f;
    quint64 n = static_cast<quint8>(buffer[1]) & 0x7f;
    int header = 2;
    if (n == 126 || n == 127) {
        const int extra = n == 126 ? 2 : 8;
        if (!readAtLeast(socket, buffer, 2 + extra, timer, timeoutMs))
            return false;
        n = 0;
        for (int i = 0; i < extra; ++i)
            n = (n << 8) | static_cast<quint8>(buffer[2 + i]);
        header += extra;
    }
    if (n > 64u * 1024 * 1024 || !readAtLeast(socket, buffer, header + static_cast<int>(n), timer, timeoutMs))
        return false;
    payload = buffer.mid(header, static_cast<int>(n));
    buffer.remove(0, header + static_cast<int>(n));
    return true;
}

}  // namespace

QList<DevToolsClient::Page> DevToolsClient::pages(int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    if (!socket.waitForConnected(timeoutMs))
        return {};
    socket.write(QByteArray("GET /json/list HTTP/1.1\r\nHost: 127.0.0.1:") + QByteArray::number(m_port)
                 + "\r\nConnection: close\r\n\r\n");
    QByteArray buffer, head;
    if (!readHead(socket, buffer, head, timer, timeoutMs) || !head.startsWith("HTTP/1.1 200"))
        return {};
    int length = -1;
    for (const QByteArray &line : head.split('\n')) {
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toInt();
    }
    if (length >= 0) {
        if (!readAtLeast(socket, buffer, length, timer, timeoutMs))
            return {};
    } else {
        while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() <= timeoutMs
               && socket.waitForReadyRead(remaining(timer, timeoutMs)))
            buffer += socket.readAll();
    }
    QList<Page> result;
    for (const QJsonValue &entry : QJsonDocument::fromJson(buffer).array()) {
        const QJsonObject target = entry.toObject();
        // The client's archive companions are inspector pages, not windows of the user.
        if (target.value(QStringLiteral("type")).toString() != QLatin1String("page")
            || target.value(QStringLiteral("url")).toString().startsWith(QLatin1String("devtools:")))
            continue;
        result.append({target.value(QStringLiteral("id")).toString(), target.value(QStringLiteral("url")).toString(),
                       target.value(QStringLiteral("title")).toString()});
    }
    return result;
}

QJsonValue DevToolsClient::evaluate(const Page &page, const QString &expression, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    if (!socket.waitForConnected(timeoutMs))
        return QJsonValue(QJsonValue::Undefined);
    socket.write(QByteArray("GET /devtools/page/") + page.id.toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1:"
                 + QByteArray::number(m_port)
                 + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                   "Sec-WebSocket-Key: aGFsdm9yLWRldnRvb2xzLQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    QByteArray buffer, head;
    if (!readHead(socket, buffer, head, timer, timeoutMs) || !head.startsWith("HTTP/1.1 101"))
        return QJsonValue(QJsonValue::Undefined);

    const QJsonObject params{{QStringLiteral("expression"), expression}, {QStringLiteral("returnByValue"), true}};
    const QJsonObject call{{QStringLiteral("id"), 1}, {QStringLiteral("method"), QStringLiteral("Runtime.evaluate")},
                           {QStringLiteral("params"), params}};
    socket.write(maskedTextFrame(QJsonDocument(call).toJson(QJsonDocument::Compact)));

    int opcode = 0;
    QByteArray payload;
    while (readFrame(socket, buffer, opcode, payload, timer, timeoutMs)) {
        if (opcode == 0x8)  // closed by the engine
            break;
        if (opcode != 0x1)
            continue;
        const QJsonObject message = QJsonDocument::fromJson(payload).object();
        if (message.value(QStringLiteral("id")).toInt() != 1)
            continue;  // an event
        const QJsonObject result = message.value(QStringLiteral("result")).toObject();
        if (result.contains(QStringLiteral("exceptionDetails")))
            break;
        return result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
    }
    return QJsonValue(QJsonValue::Undefined);
}

DevToolsClient::Page DevToolsClient::waitForPage(const QString &path, QString *seen, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        const QList<Page> found = pages();
        QStringList described;
        for (const Page &page : found)
            described << page.url + QStringLiteral(" \"") + page.title + QLatin1Char('"');
        *seen = described.join(QStringLiteral(", "));
        for (const Page &page : found) {
            if (QUrl(page.url).path() == path)
                return page;
        }
        ClientProcess::spin(200);
    }
    return {};
}

QJsonValue DevToolsClient::waitForValue(const Page &page, const QString &expression, const QJsonValue &expected,
                                        int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    QJsonValue value;
    while (timer.elapsed() < timeoutMs) {
        value = evaluate(page, expression);
        if (value == expected)
            break;
        ClientProcess::spin(200);
    }
    return value;
}

}  // namespace testsupport
