#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace testsupport {

// The real client executable (build/bin/DorvanBank2), started as a new user would start it:
// a fresh home, a 0700 runtime folder, headless Qt, no engine sandbox, and a settings file of
// its own that copies the shipped halvor.ini with every address on 127.0.0.1. Every host name
// the engine would resolve is pinned: the content-network host to a loopback port when one is
// given, every other name to NOTFOUND.
//
// Waiting keeps the caller's event loop running, so in-process loopback servers answer the
// client meanwhile.
class ClientProcess
{
public:
    // A user who has never run the client. Several clients may share one user.
    class User
    {
    public:
        User();
        QString home() const { return m_dir.path(); }
        QString runtime() const;
        // The single-instance socket of this user (n = 0: the first name, then the retries).
        QString socketPath(int n = 0) const;
        QString settingsPath() const;
        // Writes the user's test settings: the shipped halvor.ini with each URL's origin
        // replaced by http://127.0.0.1:<port>. Bare host names (the content-network host, the
        // bank host) stay: only the engine resolves them, and it is pinned.
        bool writeSettings(quint16 loopbackPort);
        // Writes "<home>/Documents/Halvor/Kestrum/config_app".
        bool writeDocumentsConfig(const QByteArray &json);

    private:
        QTemporaryDir m_dir;
    };

    struct Options
    {
        QStringList arguments;
        // Port the content-network host is pinned to; 0 leaves it unresolvable.
        quint16 contentHostPort = 0;
        // Further host names pinned to contentHostPort (other sites' pages).
        QStringList otherSiteHosts;
        // Opens the engine's remote debugging server on 127.0.0.1 (see devToolsPort()).
        bool remoteDebugging = false;
        // Bytes a file of the client's may grow to, 0 for no limit. A write past it fails (EFBIG)
        // as on a full disk; the client is not killed for it (SIGXFSZ is ignored).
        qint64 fileSizeLimit = 0;
        // Shows the client's windows on this X display (":N", see X11Desktop) instead of
        // keeping them offscreen.
        QString x11Display;
    };

    // The shipped settings' content-network host.
    static QString contentNetworkHost();
    // The first line of every browser-process run.
    static QString serverNameLine();
    // Printed when the main window is being made: the client is past its start-up, signal
    // handlers are installed.
    static QString upLinePrefix();

    ClientProcess(const User &user, const Options &options);
    explicit ClientProcess(const User &user) : ClientProcess(user, Options()) {}
    ~ClientProcess();

    // Waits until a line of standard output satisfies match; false on timeout or when the
    // process ended without printing it.
    bool waitForLine(const std::function<bool(const QString &)> &match, int timeoutMs = 60000);
    bool waitForLine(const QString &line, int timeoutMs = 60000);
    // Waits for upLinePrefix(): only then do termination signals take the quit path.
    bool waitUntilUp(int timeoutMs = 90000);

    QStringList lines();   // standard output so far
    QString errorText();   // standard error so far
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    void signal(int sig);
    // Exit code after a normal end, -1 when it crashed or did not end in time.
    int waitForExit(int timeoutMs = 60000);
    // The remote debugging port once the engine listens on it; 0 when not asked for, when
    // the engine could not take it, or on timeout.
    quint16 devToolsPort(int timeoutMs = 60000);
    QProcess &process() { return m_process; }

    // Runs the caller's event loop for ms milliseconds.
    static void spin(int ms);

private:
    void readAll();

    QProcess m_process;
    QByteArray m_stdout;
    QByteArray m_stderr;
    quint16 m_devToolsPort = 0;
};

// Keeps the caller's event loop running until done() holds, client ended or timeoutMs passed;
// whether done() holds.
bool waitWhileRunning(const std::function<bool()> &done, const ClientProcess &client, int timeoutMs = 90000);

}  // namespace testsupport
