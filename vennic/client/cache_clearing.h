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
    // Whether the cache of profile is being cleared now.
    static bool Running(QWebEngineProfile *profile);
    // Runs task from the event loop once the clearing of profile has ended; on the next turn
    // when none runs.
    static void WhenEnded(QWebEngineProfile *profile, std::function<void()> task);

private:
    explicit CacheClearing(QWebEngineProfile *profile);
    static CacheClearing *of(QWebEngineProfile *profile, bool create);
    void answered(const QString &error);
    void end();

    QWebEngineProfile *m_profile;
    bool m_running = false;
    QTimer m_deadline;
    std::vector<std::function<void()>> m_waiting;
};

}  // namespace vennic
