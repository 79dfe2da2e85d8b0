#pragma once
// A page's alert, confirm and prompt without a nested event loop.
//
// Qt asks a page's script dialogs synchronously, inside the engine's own task: waiting there
// for the user would hold every page of the client. Instead, a script of the page's own
// replaces alert, confirm and prompt in every frame with a synchronous request to the
// dialog scheme: the page's renderer waits for the answer, the main thread does not, and the
// scheme's handler answers the request once the client has the user's answer.
//
// The page a request belongs to is not named by anything a page could read or copy: the page's
// own request interceptor marks the request with a mark only the browser side knows, so a
// request answers only the page, and the frame, that made it. Within the page, each document's
// requests carry a mark of that document, so that its dialogs are counted, and dropped when it
// goes, together; that mark grants nothing.

class QWebEngineProfile;
class QWebEngineUrlRequestInfo;

namespace vennic {

class PageAdapter;

// Serves the dialog scheme on profile; once per profile.
void ServeScriptDialogs(QWebEngineProfile *profile);

// Gives page its dialog script and a mark of its own; the mark is forgotten when the page goes.
void OpenScriptDialogChannel(PageAdapter *page);

// Whether info asks a script dialog.
bool IsScriptDialogRequest(const QWebEngineUrlRequestInfo &info);
// Marks a dialog request as page's; page's own request interceptor calls it, for no other page.
void MarkScriptDialogRequest(QWebEngineUrlRequestInfo &info, const PageAdapter *page);

}  // namespace vennic
