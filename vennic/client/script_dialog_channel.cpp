#include "vennic/client/script_dialog_channel.h"

#include "vennic/app/archive_schemes.h"
#include "vennic/client/page_adapter.h"

#include <QBuffer>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUrlQuery>
#include <QUuid>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

#include <memory>

namespace vennic {
namespace {

// Each frame's functions ask the scheme with the kind, the text, the prompt's default and the
// document's own mark (its dialogs are counted, and go, together); the answer is {"handled",
// "success", "input"}. A request that fails (a page being left may not wait) or a dialog the
// client leaves to the engine goes to the original function. Sub-frames of no origin
// (sandboxed, data:) keep the engine's own functions, and with them the engine's rule on
// whether a sandboxed frame may show dialogs. Every function the script calls is taken now and
// called through the captured Reflect.apply: the page's scripts, which run later, may replace
// any of them, Function.prototype.call included.
const char kDialogScript[] = R"JS((function () {
  if (window.origin === 'null' && window !== window.top) return;
  var apply = Reflect.apply, toText = String;
  var bytes = new Uint8Array(16), mark = '';
  crypto.getRandomValues(bytes);
  for (var i = 0; i < bytes.length; i++) mark += (bytes[i] + 256).toString(16).slice(1);
  var original = { alert: window.alert, confirm: window.confirm, prompt: window.prompt };
  var Request = window.XMLHttpRequest, open = Request.prototype.open, send = Request.prototype.send;
  var responseText = Object.getOwnPropertyDescriptor(Request.prototype, 'responseText').get;
  var parse = JSON.parse, encode = encodeURIComponent;
  function ask(kind, message, given) {
    try {
      var request = new Request();
      apply(open, request, ['GET', '%1:' + kind + '?message=' + encode(message) + '&default=' + encode(given) +
                            '&document=' + mark, false]);
      apply(send, request, []);
      var answer = parse(apply(responseText, request, []));
      return answer.handled ? answer : null;
    } catch (e) {
      return null;
    }
  }
  function text(value) { return value === undefined ? '' : toText(value); }
  window.alert = function alert(message) {
    if (!ask('alert', text(message), '')) apply(original.alert, window, arguments);
  };
  window.confirm = function confirm(message) {
    var answer = ask('confirm', text(message), '');
    return answer ? answer.success : apply(original.confirm, window, arguments);
  };
  window.prompt = function prompt(message, given) {
    var answer = ask('prompt', text(message), text(given));
    if (!answer) return apply(original.prompt, window, arguments);
    return answer.success ? answer.input : null;
  };
})();)JS";

// Carries the page's mark from its request interceptor to the scheme's handler. Set there over
// whatever the page itself put in it.
const char kPageMarkHeader[] = "X-Vennic-Dialog-Page";

// Each page's mark and the page; never sent to a renderer.
QHash<QByteArray, QPointer<PageAdapter>> &pagesByMark()
{
    static QHash<QByteArray, QPointer<PageAdapter>> pages;
    return pages;
}

QByteArray markOf(const PageAdapter *page)
{
    for (auto it = pagesByMark().cbegin(); it != pagesByMark().cend(); ++it) {
        if (it.value() == page)
            return it.key();
    }
    return QByteArray();
}

void reply(QWebEngineUrlRequestJob *job, bool handled, bool success, const QString &input)
{
    const QJsonObject answer{{"handled", handled}, {"success", success}, {"input", input}};
    auto *body = new QBuffer(job);
    body->setData(QJsonDocument(answer).toJson(QJsonDocument::Compact));
    body->open(QIODevice::ReadOnly);
    job->reply("application/json", body);
}

class ScriptDialogHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        const QUrl url = job->requestUrl();
        const QUrlQuery query(url);
        const QString kind = url.path();
        const QByteArray mark = job->requestHeaders().value(kPageMarkHeader);
        PageAdapter *page = mark.isEmpty() ? nullptr : pagesByMark().value(mark).data();
        JSDialogType type = JSDIALOGTYPE_ALERT;
        if (kind == QLatin1String("confirm"))
            type = JSDIALOGTYPE_CONFIRM;
        else if (kind == QLatin1String("prompt"))
            type = JSDIALOGTYPE_PROMPT;
        else if (kind != QLatin1String("alert"))
            page = nullptr;
        if (!page) {
            reply(job, false, false, QString());
            return;
        }
        const QString message = query.queryItemValue(QStringLiteral("message"), QUrl::FullyDecoded);
        const QString given = query.queryItemValue(QStringLiteral("default"), QUrl::FullyDecoded);
        const QString document = query.queryItemValue(QStringLiteral("document"), QUrl::FullyDecoded);
        QPointer<QWebEngineUrlRequestJob> waiting(job);
        auto answered = std::make_shared<bool>(false);
        const quint64 id = page->AskScriptDialog(type, job->initiator(), document, message, given,
                                                 [waiting, answered](bool handled, bool success, const QString &input) {
                                                     *answered = true;
                                                     if (waiting)
                                                         reply(waiting, handled, success, input);
                                                 });
        // A job that goes unanswered went with the document that asked (the engine drops a
        // document's requests when it is left or its frame removed; a page waiting for its
        // dialog cannot abort the request): that document's dialogs go, waiting or shown.
        if (id) {
            QObject::connect(job, &QObject::destroyed, page, [page, id, answered] {
                if (!*answered)
                    page->DropScriptDialogsOf(id);
            });
        }
    }
};

}  // namespace

void ServeScriptDialogs(QWebEngineProfile *profile)
{
    if (!profile || profile->urlSchemeHandler(kScriptDialogScheme))
        return;
    profile->installUrlSchemeHandler(kScriptDialogScheme, new ScriptDialogHandler(profile));
}

void OpenScriptDialogChannel(PageAdapter *page)
{
    ServeScriptDialogs(page->profile());
    const QByteArray mark = QUuid::createUuid().toByteArray(QUuid::Id128);
    pagesByMark().insert(mark, page);
    QObject::connect(page, &QObject::destroyed, [mark] { pagesByMark().remove(mark); });
    QWebEngineScript script;
    script.setName(QStringLiteral("vennic-script-dialogs"));
    script.setSourceCode(QString::fromLatin1(kDialogScript).arg(QLatin1String(kScriptDialogScheme)));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    page->scripts().insert(script);
}

bool IsScriptDialogRequest(const QWebEngineUrlRequestInfo &info)
{
    return info.requestUrl().scheme() == QLatin1String(kScriptDialogScheme);
}

void MarkScriptDialogRequest(QWebEngineUrlRequestInfo &info, const PageAdapter *page)
{
    // Always set: a page's own value in the header never reaches the handler.
    info.setHttpHeader(kPageMarkHeader, markOf(page));
}

}  // namespace vennic
