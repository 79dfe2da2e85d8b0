#include "vennic/client/archive_interception.h"

#include "vennic/archive/archive_read_failures.h"
#include "vennic/archive/request_dump_resource_provider.h"
#include "vennic/archive/off_main_thread.h"
#include "vennic/archive/resource_file_map.h"
#include "vennic/client/archive_fetch_agent.h"
#include "vennic/common/jsontext.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestInterceptor>

#include <algorithm>

namespace vennic {
namespace {

// The companion must be ready long before a user would notice a page that does not load.
constexpr int kStartDeadlineMs = 10000;
// Protocol messages sent before the engine has attached the companion are dropped, so the
// enable command is repeated until it is answered.
constexpr int kEnableRetryMs = 20;
// A body travels through the protocol whole, as base64 text. A request with a range (media
// elements ask so) is answered in parts of at most kMaxPartBytes, and asks for the rest; one
// without gets the whole body up to kMaxWholeBytes, beyond that its first part.
constexpr int64_t kMaxPartBytes = int64_t(8) * 1024 * 1024;
constexpr int64_t kMaxWholeBytes = int64_t(32) * 1024 * 1024;

// The companion loads only the inspector's page itself: its scripts and everything else are
// refused, so the inspector application never runs and nothing reaches the network.
class CompanionRequestGate : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const bool inspectorPage = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame
                                   && info.requestUrl().scheme() == QLatin1String("devtools");
        if (!inspectorPage)
            info.block(true);
    }
};

// One off-the-record profile for every companion: it keeps no files and runs the relay script.
QWebEngineProfile *companionProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setUrlRequestInterceptor(new CompanionRequestGate(profile));
        QWebEngineScript agent;
        agent.setName(QStringLiteral("vennic-archive-fetch"));
        agent.setSourceCode(QString::fromLatin1(kArchiveFetchAgent));
        agent.setInjectionPoint(QWebEngineScript::DocumentCreation);
        agent.setWorldId(QWebEngineScript::MainWorld);
        agent.setRunsOnSubFrames(false);
        profile->scripts()->insert(agent);
    }
    return profile;
}

// text as the inside of a JSON (and JavaScript) string literal. Bodies are megabytes of
// base64, which need no escapes: runs without one are copied whole.
QByteArray escaped(const QByteArray &text)
{
    static const char hex[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(text.size() + 64);
    const char *run = text.constData();
    const char *const end = run + text.size();
    for (const char *p = run; p != end; ++p) {
        const uchar c = uchar(*p);
        if (c != '"' && c != '\\' && c >= 0x20)
            continue;
        out.append(run, int(p - run));
        run = p + 1;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    out.append(run, int(end - run));
    return out;
}

QByteArray escapedJson(const QJsonObject &object)
{
    return escaped(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonArray fetchPatterns()
{
    QJsonArray patterns;
    for (const auto &mapped : GetResourceFileMap()) {
        const QString host = QString::fromStdWString(mapped.first);
        patterns.append(QJsonObject{{"urlPattern", QString("*://" + host + "/*")}});
        patterns.append(QJsonObject{{"urlPattern", QString("*://" + host + ":*/*")}});
    }
    return patterns;
}

// The whole body of an answer; false when it cannot be read.
bool bodyOf(const ResourceResponse &response, QByteArray &body)
{
    if (response.stream) {
        body = QByteArray(response.stream->GetFileMemPtr(), int(response.stream->GetSize()));
        return true;
    }
    if (!response.file.isEmpty()) {
        QFile file(response.file);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        body = file.readAll();
        return file.error() == QFileDevice::NoError;
    }
    body = response.body;
    return true;
}

// Where the body starts and the whole size, from a provider's 206 answer ("bytes s-e/total").
void rangeOf(const ResourceResponse &response, int64_t bodySize, int64_t &start, int64_t &total)
{
    start = 0;
    total = bodySize;
    for (const auto &header : response.headers) {
        if (header.first != "Content-Range")
            continue;
        const QByteArray value = header.second.mid(6);
        start = value.left(value.indexOf('-')).toLongLong();
        total = value.mid(value.indexOf('/') + 1).toLongLong();
    }
}

// The parameters (escaped, see escaped()) of the Fetch.fulfillRequest that answers a paused
// request from the provider; empty when the provider cannot answer after all. Reads the
// archive: runs on a worker thread.
QByteArray fulfilment(const QString &requestId, const QUrl &url, const QByteArray &range)
{
    QMap<QByteArray, QByteArray> requestHeaders;
    if (!range.isEmpty())
        requestHeaders.insert("Range", range);
    ResourceResponse response;
    QByteArray body;
    if (!RequestDumpResourceProvider::ForApplication().OnRequest(url, requestHeaders, response)
        || !bodyOf(response, body))
        return QByteArray();

    int status = response.status;
    auto headers = response.headers;
    if (body.size() > (range.isEmpty() ? kMaxWholeBytes : kMaxPartBytes)) {
        int64_t bodyStart = 0, total = 0;
        rangeOf(response, body.size(), bodyStart, total);
        int64_t from = std::max(RequestDumpResourceProvider::RangeStart(requestHeaders), bodyStart);
        if (from >= total)
            from = bodyStart;
        body = body.mid(int(from - bodyStart), int(kMaxPartBytes));
        status = 206;
        headers = {{"Accept-Ranges", "bytes"},
                   {"Content-Length", QByteArray::number(body.size())},
                   {"Content-Range", "bytes " + QByteArray::number(qlonglong(from)) + '-'
                                         + QByteArray::number(qlonglong(from + body.size() - 1)) + '/'
                                         + QByteArray::number(qlonglong(total))}};
    }
    QJsonArray headerList;
    if (!response.mimeType.isEmpty())
        headerList.append(QJsonObject{{"name", "Content-Type"}, {"value", QString::fromLatin1(response.mimeType)}});
    for (const auto &header : headers)
        headerList.append(QJsonObject{{"name", QString::fromLatin1(header.first)},
                                      {"value", QString::fromLatin1(header.second)}});
    QByteArray params = escapedJson(
        QJsonObject{{"requestId", requestId}, {"responseCode", status}, {"responseHeaders", headerList}});
    // The body (base64, nothing to escape) is spliced in as text instead of the closing brace.
    params.chop(1);
    params += escaped(",\"body\":\"") + body.toBase64() + escaped("\"}");
    return params;
}

bool g_fallbackLogged = false;

}  // namespace

class ArchiveInterception::Companion : public QWebEnginePage {
public:
    Companion(ArchiveInterception *owner) : QWebEnginePage(companionProfile(), owner), m_owner(owner) {}

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                  const QString &) override
    {
        if (!message.startsWith(QLatin1String(kArchiveFetchPrefix)))
            return;
        const QJsonArray line =
            ParseJsonText(message.midRef(int(sizeof kArchiveFetchPrefix) - 1).toUtf8()).array();
        m_owner->onCompanionLine(line.at(0).toString(), line.at(1).toObject());
    }
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        return url.scheme() == QLatin1String("devtools");
    }

private:
    ArchiveInterception *m_owner;
};

ArchiveInterception *ArchiveInterception::Start(QWebEnginePage *page)
{
    if (!page || GetResourceFileMap().empty() || !IsArchiveInterceptionEnabled())
        return nullptr;
    return new ArchiveInterception(page);
}

ArchiveInterception::ArchiveInterception(QWebEnginePage *page) : QObject(page), m_page(page)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { settle(State::Fallback, "the companion page did not start"); });
    m_enableRetry.setInterval(kEnableRetryMs);
    connect(&m_enableRetry, &QTimer::timeout, this, &ArchiveInterception::enable);

    m_companion = new Companion(this);
    connect(m_companion, &QWebEnginePage::renderProcessTerminated, this,
            [this] { release("the companion page ended"); });
}

ArchiveInterception::~ArchiveInterception()
{
    failReplies();
}

void ArchiveInterception::Attach()
{
    if (m_attached || m_state != State::Starting)
        return;
    m_attached = true;
    m_deadline.start(kStartDeadlineMs);
    m_page->setDevToolsPage(m_companion);
}

void ArchiveInterception::whenSettled(std::function<void()> task)
{
    if (m_state == State::Starting)
        m_waiting.push_back(std::move(task));
    else
        task();
}

bool ArchiveInterception::holds(const QUrl &url) const
{
    return m_state == State::Starting && GetResourceFileMap().count(url.host().toStdWString()) > 0;
}

void ArchiveInterception::release(const char *reason)
{
    if (m_state != State::Fallback)
        settle(State::Fallback, reason);
}

void ArchiveInterception::dropCompanion()
{
    failReplies();
    m_enableRetry.stop();
    if (!m_companion)
        return;
    if (m_page->devToolsPage() == m_companion)
        m_page->setDevToolsPage(nullptr);
    m_companion->deleteLater();
}

bool ArchiveInterception::runCommand(const QString &method, const QJsonObject &params,
                                      std::function<void(const QString &error)> reply)
{
    if (m_state != State::Active || !m_companion)
        return false;
    m_replies[sendCommand(method, escapedJson(params), true)] = std::move(reply);
    return true;
}

void ArchiveInterception::failReplies()
{
    // Whoever waits for an answer hears that none will come, from the event loop.
    auto replies = std::move(m_replies);
    m_replies.clear();
    for (auto &reply : replies)
        QTimer::singleShot(0, [reply = std::move(reply.second)] { reply(QStringLiteral("the companion page ended")); });
}

void ArchiveInterception::settle(State state, const char *reason)
{
    if (m_state != State::Starting && state != State::Fallback)
        return;
    m_deadline.stop();
    if (state == State::Fallback)
        dropCompanion();
    m_state = state;
    if (state == State::Fallback && !g_fallbackLogged) {
        g_fallbackLogged = true;
        qWarning("archive hosts answered under the archive schemes (hvzip, hvzips): %s", reason);
    }
    // Settling happens inside the companion's console callback: the waiting loads start from
    // the event loop instead, outside the engine's call.
    auto waiting = std::move(m_waiting);
    m_waiting.clear();
    QTimer::singleShot(0, this, [waiting] {
        for (auto &task : waiting)
            task();
    });
}

void ArchiveInterception::onCompanionLine(const QString &kind, const QJsonObject &data)
{
    if (kind == QLatin1String("ready")) {
        if (m_state != State::Starting || m_enableRetry.isActive())
            return;
        enable();
        m_enableRetry.start();
    } else if (kind == QLatin1String("reply")) {
        const int id = data.value(QStringLiteral("id")).toInt();
        const auto waiting = m_replies.find(id);
        if (waiting != m_replies.end()) {
            auto reply = std::move(waiting->second);
            m_replies.erase(waiting);
            reply(data.value(QStringLiteral("error")).toString());
            return;
        }
        if (std::find(m_enableIds.begin(), m_enableIds.end(), id) == m_enableIds.end())
            return;
        m_enableRetry.stop();
        m_enableIds.clear();
        const QString error = data.value(QStringLiteral("error")).toString();
        if (error.isEmpty())
            settle(State::Active, nullptr);
        else
            settle(State::Fallback, "the engine refused request interception");
    } else if (kind == QLatin1String("request") && m_state == State::Active) {
        answer(data.value(QStringLiteral("requestId")).toString(), QUrl(data.value(QStringLiteral("url")).toString()),
               data.value(QStringLiteral("range")).toString().toLatin1(),
               data.value(QStringLiteral("type")).toString() == QLatin1String("Document"));
    }
}

void ArchiveInterception::enable()
{
    m_enableIds.push_back(
        sendCommand(QStringLiteral("Fetch.enable"), escapedJson(QJsonObject{{"patterns", fetchPatterns()}}), true));
}

void ArchiveInterception::answer(const QString &requestId, const QUrl &url, const QByteArray &range, bool document)
{
    // Decided from the directories in memory; only what an archive holds is read, off the
    // main thread, and answered when it is ready.
    if (ArchiveReadFailures::Contains(url) || !RequestDumpResourceProvider::ForApplication().WouldServe(url)) {
        continueRequest(requestId);
        return;
    }
    RunOffMainThread<QByteArray>(
        this, [requestId, url, range] { return fulfilment(requestId, url, range); },
        [this, requestId, url, document](QByteArray &params) {
            if (params.isEmpty()) {
                // Not readable after all: the network answers from now on.
                ArchiveReadFailures::Remember(url);
                continueRequest(requestId);
                return;
            }
            sendCommand(QStringLiteral("Fetch.fulfillRequest"), params);
            if (document)
                emit documentAnswered(url);
        });
}

void ArchiveInterception::continueRequest(const QString &requestId)
{
    sendCommand(QStringLiteral("Fetch.continueRequest"), escapedJson(QJsonObject{{"requestId", requestId}}));
}

int ArchiveInterception::sendCommand(const QString &method, const QByteArray &escapedParams, bool awaitReply)
{
    const int id = m_nextId++;
    if (!m_companion)
        return id;
    const QByteArray head =
        "{\"id\":" + QByteArray::number(id) + ",\"method\":\"" + escaped(method.toUtf8()) + "\",\"params\":";
    const QByteArray script = "hvArchive.send(\"" + escaped(head) + escapedParams + escaped("}") + "\","
                              + QByteArray::number(awaitReply ? id : 0) + ')';
    m_companion->runJavaScript(QString::fromUtf8(script));
    return id;
}

}  // namespace vennic
