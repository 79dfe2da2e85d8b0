#include "apps/ebank/ebank_ui/app/single_instance.h"

#include "platform/ownerfiles/ownerfiles.h"

#include <QDebug>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

const char SingleInstance::kServerName[] = "9e2d4c7a1f0b836e5d2a9c4b7e1f0d38_hvDorvanClient";

QString SingleInstance::serverName(int n)
{
    const QString base = QString::fromLatin1(kServerName);
    if (n == 0)
        return base;
    return QString(base + QStringLiteral("%1")).arg(n);
}

QString SingleInstance::socketFolder(const QString &runtimeDir, const QString &cacheFolder)
{
    if (!runtimeDir.isEmpty() && QFileInfo(runtimeDir).isDir())
        return runtimeDir;
    if (!QFileInfo(cacheFolder).isDir())
        ownerfiles::MakeFolder(cacheFolder);
    return cacheFolder;
}

QString SingleInstance::socketPath(const QString &folder, int n)
{
    return folder + QLatin1Char('/') + serverName(n);
}

SingleInstance::ProbeResult SingleInstance::probe(const QString &folder, int timeoutMs)
{
    for (int n = 0; n <= kMaxNumber; ++n) {
        QLocalSocket socket;
        socket.connectToServer(socketPath(folder, n), QIODevice::ReadWrite);
        if (socket.waitForConnected(timeoutMs))
            return ProbeResult::AnotherRunning;
        if (socket.error() == QLocalSocket::ServerNotFoundError)
            break;  // no socket of that name: the usual first start, nothing to report
        if (socket.error() != QLocalSocket::ConnectionRefusedError) {
            qDebug() << socket.errorString();
            break;
        }
    }
    return ProbeResult::NoneRunning;
}

namespace {

// Qt puts a user-only socket in place by renaming it over the name, so a name that is
// still served has to be left alone here; a dead one may be replaced.
bool listenUnlessServed(QLocalServer *server, const QString &path, QString *failure)
{
    QLocalSocket socket;
    socket.connectToServer(path, QIODevice::ReadWrite);
    if (socket.waitForConnected(100)) {
        *failure = QStringLiteral("served by another client");
        return false;
    }
    if (server->listen(path))
        return true;
    *failure = server->errorString();
    return false;
}

}  // namespace

QLocalServer *SingleInstance::listen(const QString &folder, QObject *parent)
{
    auto *server = new QLocalServer(parent);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // A second client learns all it needs from being able to connect: nothing is read or
    // answered. Each connection is still taken and closed, or the queue of waiting ones
    // would fill and later clients could no longer connect.
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket *socket = server->nextPendingConnection()) {
            socket->abort();
            socket->deleteLater();
        }
    });
    QString failure;
    if (listenUnlessServed(server, socketPath(folder, 0), &failure))
        return server;
    for (int k = 0; k < kMaxNumber; ++k) {
        qDebug() << "warning: listen" << kServerName << k << "failed" << failure;
        if (listenUnlessServed(server, socketPath(folder, k + 1), &failure))
            return server;
    }
    qWarning() << "ui_init: no single-instance name could be listened on; starting without the server";
    delete server;
    return nullptr;
}
