#include "vennic/relay/archive_interception.h"

#include "vennic/archive/archive_read_failures.h"
#include "vennic/archive/request_dump_resource_provider.h"
#include "vennic/archive/off_main_thread.h"
#include "vennic/archive/resource_file_map.h"
#include "vennic/relay/archive_change_watcher.h"
#include "vennic/relay/archive_fetch_agent.h"
#include "vennic/relay/archive_origin_trust.h"
#include "vennic/relay/document_answer.h"
#include "vennic/relay/foreign_documents.h"
#include "vennic/relay/refusal_page.h"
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
// Document navigations answered and not committed yet that are remembered: one that never
// commits (stopped, replaced) is forgotten after this many others.
constexpr size_t kAnsweredDocumentsKept = 64;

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
    // owner null: a companion made ahead (PrepareCompanion), until a page's interception takes it.
    explicit Companion(ArchiveInterception *owner)
        : QWebEnginePage(companionProfile(), owner ? static_cast<QObject *>(owner) : QCoreApplication::instance()),
          m_owner(owner)
    {
    }
    void adopt(ArchiveInterception *owner)
    {
        setParent(owner);
        m_owner = owner;
    }

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                  const QString &) override
    {
        if (!m_owner || !message.startsWith(QLatin1String(kArchiveFetchPrefix)))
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

namespace {

// Where the engine serves the inspector's page: a companion made ahead loads it, so that its
// renderer runs by the time a page's interception takes it.
const char kInspectorPage[] = "devtools://devtools/bundled/devtools_app.html";

}  // namespace

QPointer<ArchiveInterception::Companion> &ArchiveInterception::spareCompanion()
{
    static QPointer<Companion> spare;
    return spare;
}

void ArchiveInterception::PrepareCompanion()
{
    if (!IsArchiveInterceptionEnabled() || spareCompanion())
        return;
    spareCompanion() = new Companion(nullptr);
    spareCompanion()->load(QUrl(QString::fromLatin1(kInspectorPage)));
}

void ArchiveInterception::DropPreparedCompanion()
{
    delete spareCompanion().data();
}

ArchiveInterception *ArchiveInterception::Start(QWebEnginePage *page)
{
    if (!page || !IsArchiveInterceptionEnabled())
        return nullptr;
    return new ArchiveInterception(page);
}

ArchiveInterception::ArchiveInterception(QWebEnginePage *page) : QObject(page), m_page(page)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { settle(State::Fallback, "the companion page did not start"); });
    m_enableRetry.setInterval(kEnableRetryMs);
    connect(&m_enableRetry, &QTimer::timeout, this, &ArchiveInterception::enable);
}

ArchiveInterception::~ArchiveInterception()
{
    failCommands(QStringLiteral("the companion page ended"));
    ForeignDocuments::PageGone(this);
}

void ArchiveInterception::Attach()
{
    if (m_attached || m_state != State::Starting)
        return;
    m_attached = true;
    m_deadline.start(kStartDeadlineMs);
    // The archives' patterns are worked out (off the main thread) while the companion loads.
    connect(&ArchiveChangeWatcher::Instance(), &ArchiveChangeWatcher::changed, this,
            &ArchiveInterception::followPatterns);
    if (spareCompanion()) {
        m_companion = spareCompanion();
        spareCompanion() = nullptr;
        m_companion->adopt(this);
    } else {
        m_companion = new Companion(this);
    }
    connect(m_companion, &QWebEnginePage::renderProcessTerminated, this,
            [this] { release("the companion page ended"); });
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
    return m_state == State::Starting
           && (RequestDumpResourceProvider::ForApplication().WouldServe(url) || ShowsOnlyClientDocuments(url));
}

bool ArchiveInterception::covers(const QUrl &url) const
{
    if (m_state != State::Active || !m_inForce.covers(url))
        return false;
    // Patterns being set may leave url out already: then the archive schemes answer it.
    for (const auto &setting : m_setting) {
        if (!setting.second.covers(url))
            return false;
    }
    return true;
}

bool ArchiveInterception::checksDocumentAnswers(const QUrl &url) const
{
    return m_state == State::Active && m_documentHostsInForce.contains(ArchiveHostOf(url));
}

void ArchiveInterception::SendCommand(const QString &method, const QJsonObject &params, CommandDone done)
{
    if (m_state != State::Active || !m_companion) {
        QTimer::singleShot(0, this, [done] { done(QJsonObject(), QStringLiteral("no archive companion is active")); });
        return;
    }
    m_commands.emplace(sendCommand(method, escapedJson(params), true), std::move(done));
}

void ArchiveInterception::release(const char *reason)
{
    if (m_state != State::Fallback)
        settle(State::Fallback, reason);
}

void ArchiveInterception::dropCompanion()
{
    failCommands(QStringLiteral("the archive companion was released"));
    m_enableRetry.stop();
    m_setting.clear();
    m_documentHostsSetting.clear();
    if (!m_companion)
        return;
    if (m_page->devToolsPage() == m_companion)
        m_page->setDevToolsPage(nullptr);
    m_companion->deleteLater();
}

void ArchiveInterception::failCommands(const QString &why)
{
    // Whoever waits for an answer hears that none will come, from the event loop: the
    // companion may be going away under the caller.
    auto commands = std::move(m_commands);
    m_commands.clear();
    for (auto &command : commands)
        QTimer::singleShot(0, [done = std::move(command.second), why] { done(QJsonObject(), why); });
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
    if (state == State::Fallback)
        emit stoppedReporting();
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
        m_ready = true;
        followPatterns();
    } else if (kind == QLatin1String("reply")) {
        onReply(data.value(QStringLiteral("id")).toInt(), data.value(QStringLiteral("error")).toString(),
                data.value(QStringLiteral("result")).toObject());
    } else if (kind == QLatin1String("committed") || kind == QLatin1String("detached")) {
        // Reported from the first commit on, also while a command is being set.
        if (kind == QLatin1String("committed"))
            onCommitted(data);
        else
            forgetFrame(data.value(QStringLiteral("frameId")).toString());
    } else if (!m_fetchEnabled) {
        return;
    } else if (kind == QLatin1String("answer")) {
        checkDocumentAnswer(data);
    } else if (kind == QLatin1String("request")) {
        ++m_pausedRequests;
        const bool document = data.value(QStringLiteral("resourceType")).toString() == QLatin1String("Document");
        answer(data.value(QStringLiteral("requestId")).toString(), QUrl(data.value(QStringLiteral("url")).toString()),
               data.value(QStringLiteral("range")).toString().toLatin1(),
               document ? data.value(QStringLiteral("networkId")).toString() : QString());
    }
}

void ArchiveInterception::onReply(int id, const QString &error, const QJsonObject &result)
{
    const auto command = m_commands.find(id);
    if (command != m_commands.end()) {
        CommandDone done = std::move(command->second);
        m_commands.erase(command);
        done(result, error);
        return;
    }
    const auto setting = m_setting.find(id);
    if (setting == m_setting.end())
        return;
    if (!error.isEmpty()) {
        release("the engine refused request interception");
        return;
    }
    m_inForce = std::move(setting->second);
    m_documentHostsInForce = m_documentHostsSetting[id];
    // Earlier ones (repeats sent before the companion was attached among them) are overtaken.
    m_setting.erase(m_setting.begin(), std::next(setting));
    m_documentHostsSetting.erase(m_documentHostsSetting.begin(), m_documentHostsSetting.upper_bound(id));
    if (!m_fetchEnabled) {
        // Commits are reported from now on. The engine hands the setting to the page's renderer
        // when that runs, and answers only then (commands sent after it wait for that answer, so
        // it goes after the patterns). A document that committed before then is read off the
        // frame tree once it has answered.
        m_commands.emplace(sendCommand(QStringLiteral("Page.enable"), escapedJson(QJsonObject()), true),
                           [this](const QJsonObject &, const QString &error) {
                               if (error.isEmpty())
                                   readFrameTree();
                           });
        m_fetchEnabled = true;
    }
    m_enableRetry.stop();
    settle(State::Active, nullptr);
}

void ArchiveInterception::followPatterns()
{
    const ArchiveChangeWatcher &watcher = ArchiveChangeWatcher::Instance();
    if (!m_companion || !m_ready || !watcher.known() || m_state == State::Fallback)
        return;
    if (m_state == State::Starting) {
        // Messages sent before the engine has attached the companion are dropped: repeated
        // until one is answered.
        if (!m_enableRetry.isActive()) {
            enable();
            m_enableRetry.start();
        }
        return;
    }
    const ArchiveFetchPatterns &latest = m_setting.empty() ? m_inForce : m_setting.rbegin()->second;
    if (watcher.patterns() != latest)
        sendPatterns(watcher.patterns());
}

void ArchiveInterception::enable()
{
    sendPatterns(ArchiveChangeWatcher::Instance().patterns());
}

int ArchiveInterception::sendPatterns(const ArchiveFetchPatterns &patterns)
{
    QJsonArray all = patterns.patterns();
    for (const QJsonValue &pattern : DocumentAnswerPatterns())
        all.append(pattern);
    QSet<QString> documentHosts;
    for (const auto &mapped : GetResourceFileMap())
        documentHosts.insert(QString::fromStdWString(mapped.first));
    // No archive host: nothing pauses.
    const int id = all.isEmpty() ? sendCommand(QStringLiteral("Fetch.disable"), escapedJson(QJsonObject()), true)
                                 : sendCommand(QStringLiteral("Fetch.enable"),
                                               escapedJson(QJsonObject{{"patterns", all}}), true);
    m_setting.emplace(id, patterns);
    m_documentHostsSetting.emplace(id, std::move(documentHosts));
    return id;
}

void ArchiveInterception::answer(const QString &requestId, const QUrl &url, const QByteArray &range,
                                 const QString &document)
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
            if (!document.isEmpty())
            if (!document.isEmpty())
                rememberAnswered(document, true);
        });
}

void ArchiveInterception::checkDocumentAnswer(const QJsonObject &data)
{
    const QString requestId = data.value(QStringLiteral("requestId")).toString();
    const QUrl url(data.value(QStringLiteral("url")).toString());
    // A request that failed has no answer: the engine shows its error page, which has no origin
    // to share. A download (the engine's own, such as one fetched again below) carries no
    // navigation id: no document is made of it. Patterns take in more addresses than the guarded
    // hosts' own; those go on.
    if (!data.value(QStringLiteral("error")).toString().isEmpty()
        || data.value(QStringLiteral("networkId")).toString().isEmpty() || !ShowsOnlyClientDocuments(url)
        || !RefusesNetworkDocuments()) {
        continueRequest(requestId);
        return;
    }
    const QJsonArray headers = data.value(QStringLiteral("headers")).toArray();
    const DocumentAnswer decision = DecideDocumentAnswer(url, data.value(QStringLiteral("status")).toInt(), headers);
    switch (decision.kind) {
    case DocumentAnswer::Kind::Redirect: {
        // The client's own redirect, without the network's body: should the engine not follow
        // it after all, it shows nothing the network wrote.
        const int status = data.value(QStringLiteral("status")).toInt();
        sendCommand(QStringLiteral("Fetch.fulfillRequest"),
                    escapedJson(QJsonObject{{"requestId", requestId}, {"responseCode", status},
                                            {"responseHeaders", RedirectHeaders(headers, decision.location)},
                                            {"body", QString()}}));
        return;
    }
    case DocumentAnswer::Kind::Download:
        qWarning("A file the network served on an archive host's origin is fetched again as a download");
        // Aborted: the window stays where it was, as for any download.
        sendCommand(QStringLiteral("Fetch.failRequest"),
                    escapedJson(QJsonObject{{"requestId", requestId}, {"errorReason", "Aborted"}}));
        emit downloadWanted(url);
        return;
    case DocumentAnswer::Kind::Refuse:
        qWarning("%s", kNetworkDocumentRefused);
        refuse(requestId, data.value(QStringLiteral("networkId")).toString());
        return;
    }
}

void ArchiveInterception::refuse(const QString &requestId, const QString &networkId)
{
    // The refusal page stands under the refused address with an origin of its own (sandbox): it
    // shares nothing with the guarded origin, and going back to it or reloading it asks the
    // network again, to be refused again. (The engine does not follow a redirect the relay
    // writes to the refusal page's own scheme.)
    QByteArray params = escapedJson(QJsonObject{
        {"requestId", requestId},
        {"responseCode", 200},
        {"responseHeaders", QJsonArray{QJsonObject{{"name", "Content-Type"}, {"value", "text/html; charset=utf-8"}},
                                       QJsonObject{{"name", "Content-Security-Policy"}, {"value", "sandbox allow-scripts"}},
                                       QJsonObject{{"name", "Cache-Control"}, {"value", "no-store"}}}}});
    // The body (base64, nothing to escape) is spliced in as text instead of the closing brace.
    params.chop(1);
    params += escaped(",\"body\":\"") + RefusalPage().toBase64() + escaped("\"}");
    sendCommand(QStringLiteral("Fetch.fulfillRequest"), params);
    rememberAnswered(networkId, false);
}

void ArchiveInterception::rememberAnswered(const QString &networkId, bool fromArchive)
{
    if (networkId.isEmpty())
        return;
    m_answeredDocuments.emplace_back(networkId, fromArchive);
    if (m_answeredDocuments.size() > kAnsweredDocumentsKept)
        m_answeredDocuments.erase(m_answeredDocuments.begin());
}

void ArchiveInterception::forgetFrame(const QString &frameId)
{
    m_reportedDocuments.remove(frameId);
    ForeignDocuments::Detached(this, frameId);
}

void ArchiveInterception::readFrameTree()
{
    m_commands.emplace(sendCommand(QStringLiteral("Page.getFrameTree"), escapedJson(QJsonObject()), true),
                       [this](const QJsonObject &result, const QString &) {
                           reportUnheard(result.value(QStringLiteral("frameTree")).toObject());
                       });
}

void ArchiveInterception::reportUnheard(const QJsonObject &tree)
{
    const QJsonObject frame = tree.value(QStringLiteral("frame")).toObject();
    const QString frameId = frame.value(QStringLiteral("id")).toString();
    const QString loaderId = frame.value(QStringLiteral("loaderId")).toString();
    if (!frameId.isEmpty() && m_reportedDocuments.value(frameId) != loaderId) {
        onCommitted(QJsonObject{{"frameId", frameId},
                                {"mainFrame", frame.value(QStringLiteral("parentId")).toString().isEmpty()},
                                {"loaderId", loaderId},
                                {"url", frame.value(QStringLiteral("url"))},
                                {"origin", frame.value(QStringLiteral("securityOrigin"))}});
    }
    for (const QJsonValue &child : tree.value(QStringLiteral("childFrames")).toArray())
        reportUnheard(child.toObject());
}

void ArchiveInterception::onCommitted(const QJsonObject &data)
{
    const QString loaderId = data.value(QStringLiteral("loaderId")).toString();
    const auto answered = std::find_if(m_answeredDocuments.begin(), m_answeredDocuments.end(),
                                       [&](const std::pair<QString, bool> &entry) { return entry.first == loaderId; });
    const bool clientsOwn = answered != m_answeredDocuments.end();
    const bool fromArchive = clientsOwn && answered->second;
    if (clientsOwn)
        m_answeredDocuments.erase(answered);
    const QString frameId = data.value(QStringLiteral("frameId")).toString();
    const bool mainFrame = data.value(QStringLiteral("mainFrame")).toBool();
    const QUrl url(data.value(QStringLiteral("url")).toString());
    m_reportedDocuments.insert(frameId, loaderId);
    ForeignDocuments::Committed(this, frameId, mainFrame, url, data.value(QStringLiteral("origin")).toString(),
                                clientsOwn);
    if (mainFrame)
        emit mainFrameCommitted(url, fromArchive);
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
