/*
 * Puts a script into a page that logs the process's prefix and the document's address as each
 * main-frame document is created, and later picks that line out of the page's console messages.
 * Both halves read the prefix from the same static string, so a marker is recognised only in the
 * process that installed it.
 */
#include "vennic/relay/document_marker.h"

#include <QRandomGenerator>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace vennic {
namespace {

// "hvdoc:" and 32 hex digits, drawn once per process.
const QString &markerPrefix()
{
    static const QString prefix = []() -> QString {
        quint32 words[4];
        QRandomGenerator::system()->fillRange(words);
        QString secret;
        // Padding keeps each word at eight digits, so 0x1f adds 0000001f.
        for (quint32 word : words)
            secret += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
        return QStringLiteral("hvdoc:") + secret + QLatin1Char(':');
    }();
    return prefix;
}

}  // namespace

void InstallDocumentMarker(QWebEnginePage *page)
{
    QWebEngineScript script;
    script.setName(QStringLiteral("vennic-document-marker"));
    // The client's own world: page scripts neither see this source nor replace console.log here.
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QStringLiteral("console.log('%1' + location.href);").arg(markerPrefix()));
    page->scripts().insert(script);
}

bool IsDocumentMarker(const QString &message, QUrl *url)
{
    if (!message.startsWith(markerPrefix()))
        return false;
    // A caller that only wants the answer may pass null.
    if (url)
        *url = QUrl(message.mid(markerPrefix().size()));
    return true;
}

}  // namespace vennic
