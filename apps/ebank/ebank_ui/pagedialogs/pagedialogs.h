#pragma once

#include "vennic/client/engine_types.h"
#include "vennic/client/file_dialog_callback.h"
#include "vennic/client/js_dialog_callback.h"

#include <QString>

class QWidget;

// A page's script dialogs and file choosers, answered the same way by every window. Script
// dialogs are modal to the window only and answered through the callback once the user has
// answered; nothing waits for them. Choosers return the user's choice. The dialogs
// come from CurrentPageDialogProvider(). Main thread only.
namespace ebank_ui {

// Alert, confirm or prompt of a page. Title: originUrl; text (label of a prompt): message. A
// dialog the engine cancels (JSDialogCallback::OnCancel) closes its box.
// - alert: an information box with Close; Continue(true) once the user has closed it (the
//   page's script goes on then); clears suppressMessage, answers true;
// - confirm (also a page's leave-page question, which the engine asks as a confirm):
//   Continue(true) only for Yes, else Continue(false); clears suppressMessage, answers true;
// - prompt: a text input starting with defaultPromptText; Continue(confirmed, text);
//   answers true and leaves suppressMessage as it was;
// - any other type: false at once, nothing shown (the engine handles it).
bool RunJSDialog(QWidget *parent, const QString &originUrl, vennic::JSDialogType type, const QString &message,
                 const QString &defaultPromptText, vennic::RefPtr<vennic::JSDialogCallback> callback,
                 bool &suppressMessage);

// A page's file chooser, by the low eight bits of mode: 0 open one file ("打开"), 1 open
// several ("打开"), 2 a folder ("选择要上传的文件夹", folders only), 3 save ("另存为", starting at
// defaultFilePath). Any other mode shows the error box "错误" naming defaultFilePath.
// Chosen paths go to Continue(selectedAcceptFilter, paths) in Qt's order; with none (cancelled,
// unknown mode) the callback is left uncalled, which the engine takes as cancelled. The
// page's title and accept filters are not used. Always answers true.
bool RunFileDialog(QWidget *parent, int mode, const QString &defaultFilePath, int selectedAcceptFilter,
                   vennic::RefPtr<vennic::FileDialogCallback> callback);

}  // namespace ebank_ui
