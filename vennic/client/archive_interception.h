#pragma once
// Inside vennic only: answers a page's requests to archive hosts inside the engine's own
// request handling, so archive pages keep their http/https address (same-origin calls,
// cookies, storage and client certificates as on the network).
//
// Qt WebEngine lets no handler take http or https, but it lets a page be inspected by another
// page (QWebEnginePage::setDevToolsPage). A small companion page takes that place without the
// inspector application (its scripts are never loaded) and speaks the DevTools protocol's
// Fetch domain: the mapped hosts' requests pause, and each is answered here from
// RequestDumpResourceProvider (read off the main thread) or continued to the network. No debugging port is opened: the protocol stays inside this process and its own
// companion renderer.

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <map>
#include <vector>

class QWebEnginePage;

namespace vennic {

class ArchiveInterception : public QObject {
    Q_OBJECT
public:
    enum class State {
        Starting,  // the companion is loading: the page's first navigation waits
        Active,    // archive hosts are answered under their own address
        Fallback,  // the archive schemes answer archive hosts for this page
    };

    // Prepares interception for page (its parent) when archive hosts are mapped and interception
    // is enabled; null otherwise (the page then uses the archive schemes).
    static ArchiveInterception *Start(QWebEnginePage *page);
    ~ArchiveInterception() override;

    // Gives the companion the inspector place of the page (once), before the page's first
    // archive page loads; until then the page's requests to archive hosts use the archive
    // schemes.
    void Attach();
    State state() const { return m_state; }
    // Runs task on the main thread once the state is no longer Starting (at once if so).
    void whenSettled(std::function<void()> task);
    // Whether a main-frame navigation to url must wait for interception: an archive host's
    // page while Starting.
    bool holds(const QUrl &url) const;
    // Leaves the inspector place of the page (the developer tools take it); the archive
    // schemes answer from now on.
    void release(const char *reason);
    // Sends one protocol command (params a JSON object) on the page's companion while
    // interception is Active; false otherwise, and reply never runs. reply runs once, on the
    // main thread, with the command's error text (empty when it succeeded), or with an error
    // when the companion goes first.
    bool runCommand(const QString &method, const QJsonObject &params,
                     std::function<void(const QString &error)> reply);

signals:
    // A document request of the page (any frame) was answered from an archive.
    void documentAnswered(const QUrl &url);

private:
    explicit ArchiveInterception(QWebEnginePage *page);
    void onCompanionLine(const QString &kind, const QJsonObject &data);
    void enable();
    void answer(const QString &requestId, const QUrl &url, const QByteArray &range, bool document);
    void continueRequest(const QString &requestId);
    // Sends a protocol command whose params are JSON text, already escaped as the inside of a
    // string literal; answers its id. Its reply comes back as a "reply" line when awaited.
    int sendCommand(const QString &method, const QByteArray &escapedParams, bool awaitReply = false);
    void settle(State state, const char *reason);
    void dropCompanion();
    void failReplies();

    class Companion;
    QWebEnginePage *m_page;
    QPointer<Companion> m_companion;
    State m_state = State::Starting;
    QTimer m_deadline;
    QTimer m_enableRetry;
    int m_nextId = 1;
    bool m_attached = false;
    std::vector<int> m_enableIds;
    std::vector<std::function<void()>> m_waiting;
    std::map<int, std::function<void(const QString &error)>> m_replies;  // by command id
};

}  // namespace vennic
