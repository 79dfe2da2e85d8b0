#pragma once
// A page's alert, confirm and prompt without a nested event loop.
//
// Qt asks a page's script dialogs synchronously, inside the engine's own task: waiting there
// for the user would hold every page of the client. Instead, a script of the page's own
// replaces alert, confirm and prompt in every frame with a synchronous request to the
// dialog scheme: the page's renderer waits for the answer, the main thread does not, and the
// scheme's handler answers the request once the client has the user's answer.

class QWebEngineProfile;

namespace vennic {

class PageAdapter;

// Serves the dialog scheme on profile; once per profile.
void ServeScriptDialogs(QWebEngineProfile *profile);

// Gives page its dialog script, under a key of its own that the scheme's handler finds it by;
// the key is forgotten when the page goes.
void OpenScriptDialogChannel(PageAdapter *page);

}  // namespace vennic
