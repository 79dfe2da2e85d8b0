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
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

namespace vennic {
namespace {

// Each page's functions ask the scheme with the page's key, the kind, the text and the
// prompt's default; the answer is {"handled", "success", "input"}. A request that fails (a
// page being left may not wait) or a dialog the client leaves to the engine goes to the
// original function. Sub-frames of no origin (sandboxed, data:) keep the engine's own
// functions, and with them the engine's rule on whether a sandboxed frame may show dialogs.
const char kDialogScript[] = R"JS((function () {
  if (window.origin === 'null' && window !== window.top) return;
  var key = '%1';
  var original = { alert: window.alert, confirm: window.confirm, prompt: window.prompt };
  // Taken now: the page's scripts, which run later, cannot watch the requests for the key.
  var Request = window.XMLHttpRequest, open = Request.prototype.open, send = Request.prototype.send;
  var responseText = Object.getOwnPropertyDescriptor(Request.prototype, 'responseText').get;
  var parse = JSON.parse, encode = encodeURIComponent;
  function ask(kind, message, given) {
    try {
      var request = new Request();
      open.call(request, 'GET', '%2:' + kind + '?key=' + key + '&message=' + encode(message) +
                '&default=' + encode(given), false);
      send.call(request);
      var answer = parse(responseText.call(request));
      return answer.handled ? answer : null;
    } catch (e) {
      return null;
    }
  }
  function text(value) { return value === undefined ? '' : String(value); }
  window.alert = function alert(message) {
    if (!ask('alert', text(message), '')) original.alert.apply(window, arguments);
  };
  window.confirm = function confirm(message) {
    var answer = ask('confirm', text(message), '');
    return answer ? answer.success : original.confirm.apply(window, arguments);
  };
  window.prompt = function prompt(message, given) {
    var answer = ask('prompt', text(message), text(given));
    if (!answer) return original.prompt.apply(window, arguments);
    return answer.success ? answer.input : null;
  };
})();)JS";

QHash<QString, QPointer<PageAdapter>> &pagesByKey()
{
    static QHash<QString, QPointer<PageAdapter>> pages;
    return pages;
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
        PageAdapter *page = pagesByKey().value(query.queryItemValue(QStringLiteral("key"))).data();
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
        // The job goes when its page or frame does; an answer after that is dropped.
        QPointer<QWebEngineUrlRequestJob> waiting(job);
        page->AskScriptDialog(type, job->initiator(), message, given,
                              [waiting](bool handled, bool success, const QString &input) {
                                  if (waiting)
                                      reply(waiting, handled, success, input);
                              });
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
    const QString key = QUuid::createUuid().toString(QUuid::Id128);
    pagesByKey().insert(key, page);
    QObject::connect(page, &QObject::destroyed, [key] { pagesByKey().remove(key); });
    QWebEngineScript script;
    script.setName(QStringLiteral("vennic-script-dialogs"));
    script.setSourceCode(QString::fromLatin1(kDialogScript).arg(key, QLatin1String(kScriptDialogScheme)));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    page->scripts().insert(script);
}

}  // namespace vennic
