#pragma once
// Inside vennic only: answers a page's requests to archive hosts inside the engine's own
// request handling, so archive pages keep their http/https address (same-origin calls,
// cookies, storage and client certificates as on the network).
//
// Qt WebEngine lets no handler take http or https, but it lets a page be inspected by another
// page (QWebEnginePage::setDevToolsPage). A small companion page takes that place without the
// inspector application (its scripts are never loaded) and speaks the DevTools protocol's
// Fetch domain: requests for the paths the archives hold pause (ArchiveFetchPatterns), and
// each is answered here from RequestDumpResourceProvider (read off the main thread) or
// continued to the network; the hosts' other requests never reach the relay. No debugging
// port is opened: the protocol stays inside this process and its own companion renderer.
//
// The relay also holds the guarded origins' rule for its page (archive_origin_trust.h): it
// decides on the network's document answers there, and hears of every document that commits in
// the page's frames (the protocol's Page domain), with whether it answered that navigation.

#include "vennic/relay/archive_fetch_patterns.h"


#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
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

    // The answer to a protocol command: its result, or the engine's error text (not empty).
    using CommandDone = std::function<void(const QJsonObject &result, const QString &error)>;

    // Prepares interception for page (its parent) when interception is enabled; null
    // otherwise (the page then uses the archive schemes). The companion is made on Attach.
    static ArchiveInterception *Start(QWebEnginePage *page);
    ~ArchiveInterception() override;

    // Starts a companion ahead of any page, for the first page's interception to take (the
    // engine's renderer for it starts meanwhile); nothing when interception is off.
    static void PrepareCompanion();
    // Ends the companion made ahead if no page took it (before the engine ends).
    static void DropPreparedCompanion();

    // Gives the companion the inspector place of the page (once), before the page's first
    // archive page loads; until then the page's requests to archive hosts use the archive
    // schemes.
    void Attach();
    State state() const { return m_state; }
    // Runs task on the main thread once the state is no longer Starting (at once if so).
    void whenSettled(std::function<void()> task);
    // Whether a main-frame navigation to url must wait for interception, while Starting: an
    // address an archive answers, or one whose origin shows only the client's documents.
    bool holds(const QUrl &url) const;
    // Whether the companion has been given its place and has not settled yet.
    bool attaching() const { return m_attached && m_state == State::Starting; }
    // Whether a request for url pauses and is answered by this relay: Active, and the
    // patterns in force (also any being set) name it.
    bool covers(const QUrl &url) const;
    // Whether the answer to a document request for url pauses here before the engine shows it
    // (see archive_origin_trust.h).
    bool checksDocumentAnswers(const QUrl &url) const;
    // Sends a protocol command through the companion (Active only); done gets its answer on
    // the main thread, or an error without sending when there is no active companion.
    void SendCommand(const QString &method, const QJsonObject &params, CommandDone done);
    // How many paused requests reached this relay (tests: only archive paths do).
    int pausedRequests() const { return m_pausedRequests; }

    // Leaves the inspector place of the page (the developer tools take it); the archive
    // schemes answer from now on.
    void release(const char *reason);

signals:
    // A document committed in the page's main frame at url (without its fragment);
    // servedFromArchive when this relay answered that navigation from an archive.
    void mainFrameCommitted(const QUrl &url, bool servedFromArchive);
    // The relay reports no more commits (it was released).
    void stoppedReporting();
    // A file the page asked for at url, refused as a document, is to be fetched again as a
    // download.
    void downloadWanted(const QUrl &url);

private:
    explicit ArchiveInterception(QWebEnginePage *page);
    void onCompanionLine(const QString &kind, const QJsonObject &data);
    void onReply(int id, const QString &error, const QJsonObject &result);
    void enable();
    // Sets the watcher's current patterns in the engine, when they differ from those set.
    void followPatterns();
    void answer(const QString &requestId, const QUrl &url, const QByteArray &range, const QString &document);
    // A document request of an archive host that the network answered (data: the paused
    // request): goes on as a redirect, or is refused where only the client's own documents may
    // show (see archive_origin_trust.h).
    void checkDocumentAnswer(const QJsonObject &data);
    // Answers a paused document request with the refusal page.
    void refuse(const QString &requestId, const QString &networkId);
    void rememberAnswered(const QString &networkId, bool fromArchive);
    // Reports the documents of the page's frame tree (the protocol's) that committed unheard.
    void readFrameTree();
    void reportUnheard(const QJsonObject &tree);
    void onCommitted(const QJsonObject &data);
    void forgetFrame(const QString &frameId);
    void continueRequest(const QString &requestId);
    // Sends a protocol command whose params are JSON text, already escaped as the inside of a
    // string literal; answers its id. Its reply comes back as a "reply" line when awaited.
    int sendCommand(const QString &method, const QByteArray &escapedParams, bool awaitReply = false);
    int sendPatterns(const ArchiveFetchPatterns &patterns);
    void settle(State state, const char *reason);
    void dropCompanion();
    void failCommands(const QString &why);

    class Companion;
    static QPointer<Companion> &spareCompanion();
    QWebEnginePage *m_page;
    QPointer<Companion> m_companion;
    State m_state = State::Starting;
    QTimer m_deadline;
    QTimer m_enableRetry;
    int m_nextId = 1;
    bool m_attached = false;
    bool m_ready = false;                         // the companion's document exists
    std::map<int, ArchiveFetchPatterns> m_setting;  // patterns sent, by command id, not yet answered
    ArchiveFetchPatterns m_inForce;
    // Hosts whose document answers pause: by command id while being set, and in force.
    std::map<int, QSet<QString>> m_documentHostsSetting;
    QSet<QString> m_documentHostsInForce;
    std::map<int, CommandDone> m_commands;
    bool m_fetchEnabled = false;  // patterns were set once
    QHash<QString, QString> m_reportedDocuments;  // the last document reported, by frame
    // The document navigations this relay answered itself, by the protocol's id, until they
    // commit (oldest first): true from an archive, false with the refusal page.
    std::vector<std::pair<QString, bool>> m_answeredDocuments;
    int m_pausedRequests = 0;
    std::vector<std::function<void()>> m_waiting;
};

}  // namespace vennic
