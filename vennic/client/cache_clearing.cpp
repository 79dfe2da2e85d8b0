/*
 * Runs at most one cache clearing per profile and holds back callbacks until it has ended. Start
 * either hands the work to an ask function, whose answer or deadline ends the round, or clears
 * through Qt and ends at once. Both ways meet in end, which releases the waiting callbacks from
 * the event loop.
 */
#include "vennic/client/cache_clearing.h"

#include "vennic/relay/archive_interception.h"

#include <QJsonObject>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace vennic {
namespace {

// The engine answers within moments; should its answer never come, navigations must not wait
// for good either.
constexpr int kAnswerDeadlineMs = 30000;

}  // namespace

// Being the profile's child makes the object findable by of and ties its life to the profile, so
// the plain profile pointer needs no guard.
CacheClearing::CacheClearing(QWebEngineProfile *profile) : QObject(profile), m_profile(profile)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        qWarning("cache clearing: the engine did not answer, navigations go on");
        end();
    });
}

CacheClearing *CacheClearing::of(QWebEngineProfile *profile, bool create)
{
    if (!profile)
        return nullptr;
    auto *clearing = profile->findChild<CacheClearing *>(QString(), Qt::FindDirectChildrenOnly);
    if (!clearing && create)
        clearing = new CacheClearing(profile);
    return clearing;
}

void CacheClearing::Start(QWebEnginePage *page, ArchiveInterception *companion, std::function<void()> done)
{
    // Stays empty unless the companion is active, and an empty ask selects Qt's own clearing in
    // the other Start.
    Ask ask;
    if (companion && companion->state() == ArchiveInterception::State::Active) {
        QPointer<ArchiveInterception> carrier(companion);
        ask = [carrier](Answer answer) {
            if (!carrier) {
                answer(QStringLiteral("the archive companion has gone"));
                return;
            }
            carrier->SendCommand(QStringLiteral("Network.clearBrowserCache"), QJsonObject(),
                                 [answer](const QJsonObject &, const QString &error) { answer(error); });
        };
    }
    Start(page ? page->profile() : nullptr, std::move(ask), kAnswerDeadlineMs, std::move(done));
}

void CacheClearing::Start(QWebEngineProfile *profile, Ask ask, int deadlineMs, std::function<void()> done)
{
    CacheClearing *clearing = of(profile, true);
    if (!clearing)
        return;
    // Queued before the check for a running clearing, so a caller that joins one still gets its
    // callback when that one ends.
    if (done)
        clearing->m_waiting.push_back(std::move(done));
    if (clearing->m_running)
        return;
    // Set, like the deadline below, before ask is called: an answer given inside that call must
    // find a running round to end and a timer to stop.
    clearing->m_running = true;
    // If round 1 runs into its deadline and round 2 starts, a late answer still carries 1, differs
    // from m_round and is ignored.
    const quint64 round = ++clearing->m_round;
    if (!ask) {
        clearing->m_profile->clearHttpCache();
        clearing->end();
        return;
    }
    clearing->m_deadline.start(deadlineMs);
    // The answer can outlive the profile, and this object with it.
    QPointer<CacheClearing> guard(clearing);
    ask([guard, round](const QString &error) {
        if (guard)
            guard->answered(round, error);
    });
}

void CacheClearing::answered(quint64 round, const QString &error)
{
    // The answer to a clearing that the deadline ended: a newer one waits for its own.
    if (round != m_round || !m_running)
        return;
    if (!error.isEmpty()) {
        // Not cleared: Qt clears instead, without telling its end.
        qWarning("cache clearing through the companion failed (%s): cleared through Qt", qUtf8Printable(error));
        m_profile->clearHttpCache();
    }
    end();
}

bool CacheClearing::Running(QWebEngineProfile *profile)
{
    CacheClearing *clearing = of(profile, false);
    return clearing && clearing->m_running;
}

// Asks without creating an object, so a profile that was never cleared just gets the task on its
// next turn. Destroying the profile first drops the task.
void CacheClearing::WhenEnded(QWebEngineProfile *profile, std::function<void()> task)
{
    CacheClearing *clearing = of(profile, false);
    if (clearing && clearing->m_running)
        clearing->m_waiting.push_back(std::move(task));
    else
        QTimer::singleShot(0, profile, std::move(task));
}

void CacheClearing::end()
{
    if (!m_running)
        return;
    m_deadline.stop();
    m_running = false;
    // Taken out before the tasks run, so one that starts another clearing queues for that round
    // and doesn't alter the list being walked.
    auto waiting = std::move(m_waiting);
    m_waiting.clear();
    // Posted rather than called, so no callback runs inside Start, even when Qt's clearing ends
    // within it.
    QTimer::singleShot(0, this, [waiting] {
        for (auto &task : waiting)
            task();
    });
}

}  // namespace vennic
