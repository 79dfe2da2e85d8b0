#pragma once
// The single-instance rule of the client: one running client per user, found through a
// local socket named by a fixed server name (with a number when that name is taken).
// The socket lives in a per-user folder and only its user may connect.

#include <QString>

class QLocalServer;
class QObject;

class SingleInstance
{
public:
    static const char kServerName[];
    // Numbers 1 .. kMaxNumber follow the base name; no more are probed or listened on.
    static const int kMaxNumber = 10;

    // The base name (n = 0) or the base name followed by the decimal n.
    static QString serverName(int n);
    // $XDG_RUNTIME_DIR when it names a folder, else the cache folder (made when missing).
    static QString socketFolder(const QString &runtimeDir, const QString &cacheFolder);
    // The full socket path of name n in folder.
    static QString socketPath(const QString &folder, int n);

    enum class ProbeResult { NoneRunning, AnotherRunning };
    // Connects to name 0, 1, 2, ... in folder, each wait at most timeoutMs: a connection
    // means another client runs; a refused connection (a name left by a dead client) moves
    // on to the next number; any other error ends the probe (one debug line).
    static ProbeResult probe(const QString &folder, int timeoutMs = 1000);

    // Listens on name 0, else 1, 2, ... up to kMaxNumber (a debug line for each failure),
    // user access only. A name still served by another client counts as a failure; a name
    // left by a dead client is taken over. Null when no name could be listened on (logged).
    // Incoming connections are closed unread.
    static QLocalServer *listen(const QString &folder, QObject *parent);
};
