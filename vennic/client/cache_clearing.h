#pragma once
// Inside vennic only: clears a profile's HTTP cache and knows when clearing has ended.
//
// Qt's clearHttpCache tells nobody when it has finished, and when it has, the engine renews the
// profile's network context: a page navigation under way at that moment can be left waiting
// for good. The DevTools protocol's Network.clearBrowserCache removes the same cache, renews
// nothing and answers when it is done; it goes out on a page's interception companion. Until
// the answer, the main-frame navigations that the profile's pages start wait (see PageAdapter).

#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

class QWebEnginePage;
class QWebEngineProfile;

namespace vennic {

class ArchiveInterception;

class CacheClearing : public QObject {
    Q_OBJECT
public:
    // Clears the cache of page's profile through companion, which may be null or not active:
    // then through Qt, which gives no end, so clearing counts as ended at once. A clearing
    // asked for while one runs joins it. done (may be empty) runs from the event loop once
    // clearing has ended.
    static void Start(QWebEnginePage *page, ArchiveInterception *companion, std::function<void()> done);
    // Hears how one request to clear ended: error empty when the cache was cleared.
    using Answer = std::function<void(const QString &error)>;
    // Asks the engine to clear, answering once.
    using Ask = std::function<void(Answer answer)>;
    // As Start, with ask carrying the clearing (empty: Qt, which gives no end) and its answer
    // waited for at most deadlineMs.
    static void Start(QWebEngineProfile *profile, Ask ask, int deadlineMs, std::function<void()> done);
    // Whether the cache of profile is being cleared now.
    static bool Running(QWebEngineProfile *profile);
    // Runs task from the event loop once the clearing of profile has ended; on the next turn
    // when none runs.
    static void WhenEnded(QWebEngineProfile *profile, std::function<void()> task);

private:
    explicit CacheClearing(QWebEngineProfile *profile);
    static CacheClearing *of(QWebEngineProfile *profile, bool create);
    void answered(quint64 round, const QString &error);
    void end();

    QWebEngineProfile *m_profile;
    bool m_running = false;
    quint64 m_round = 0;  // which clearing runs or ran last: a late answer is not the current one's
    QTimer m_deadline;
    std::vector<std::function<void()>> m_waiting;
};

}  // namespace vennic
