#include "vennic/client/cache_clearing.h"

#include "vennic/client/archive_interception.h"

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
    CacheClearing *clearing = of(page ? page->profile() : nullptr, true);
    if (!clearing)
        return;
    if (done)
        clearing->m_waiting.push_back(std::move(done));
    if (clearing->m_running)
        return;
    clearing->m_running = true;
    QPointer<CacheClearing> guard(clearing);
    if (companion && companion->state() == ArchiveInterception::State::Active) {
        companion->SendCommand(QStringLiteral("Network.clearBrowserCache"), QJsonObject(),
                               [guard](const QJsonObject &, const QString &error) {
                                   if (guard)
                                       guard->answered(error);
                               });
        clearing->m_deadline.start(kAnswerDeadlineMs);
        return;
    }
    clearing->m_profile->clearHttpCache();
    clearing->end();
}

void CacheClearing::answered(const QString &error)
{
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
    auto waiting = std::move(m_waiting);
    m_waiting.clear();
    QTimer::singleShot(0, this, [waiting] {
        for (auto &task : waiting)
            task();
    });
}

}  // namespace vennic
