/*
 * Turns a page's script dialogs and file requests into calls on the current dialog provider and
 * passes the user's answer to the engine's callback. Script dialogs return at once, and the
 * captured callback is used when the box finishes. File choosers block, collect the chosen paths
 * in one list and answer before returning. The engine can also cancel a script dialog, which
 * closes its box.
 */
#include "apps/ebank/ebank_ui/pagedialogs/pagedialogs.h"

#include "apps/ebank/ebank_ui/pagedialogs/pagedialogprovider.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

#include <vector>

namespace ebank_ui {

namespace {

// The engine's flag bits (overwrite prompt, hide read-only) lie above the mode.
constexpr int kFileDialogModeMask = 0xFF;

// A dialog the engine cancels (the document that asked has gone) takes its box with it.
void closeWhenCancelled(const vennic::RefPtr<vennic::JSDialogCallback> &callback, QDialog *box)
{
    // The box is null when a provider shows nothing, as a test's may; there is then nothing to
    // close.
    if (!callback || !box)
        return;
    // The user may have closed the box, and Qt deleted it, before the engine cancels. QPointer is
    // null by then and the handler does nothing.
    QPointer<QDialog> shown(box);
    callback->OnCancel([shown] {
        if (shown)
            shown->reject();
    });
}

}  // namespace

bool RunJSDialog(QWidget *parent, const QString &originUrl, vennic::JSDialogType type, const QString &message,
                 const QString &defaultPromptText, vennic::RefPtr<vennic::JSDialogCallback> callback,
                 bool &suppressMessage)
{
    PageDialogProvider &dialogs = CurrentPageDialogProvider();
    switch (type) {
    // Answered when the user has: the page waits for it, nothing else does.
    case vennic::JSDIALOGTYPE_ALERT:
        // The box is returned while still open, so the cancel handler can be attached to it. The
        // lambda holds its own reference to the callback, which keeps it alive until the user
        // answers.
        closeWhenCancelled(callback, dialogs.information(parent, originUrl, message, [callback] {
            if (callback)
                callback->Continue(true, QString());
        }));
        suppressMessage = false;
        return true;
    case vennic::JSDIALOGTYPE_CONFIRM:
        closeWhenCancelled(callback, dialogs.question(parent, originUrl, message, [callback](bool yes) {
            if (callback)
                callback->Continue(yes, QString());
        }));
        suppressMessage = false;
        return true;
    case vennic::JSDIALOGTYPE_PROMPT:
        closeWhenCancelled(callback, dialogs.getText(parent, originUrl, message, defaultPromptText,
                                                     [callback](bool ok, const QString &text) {
                                                         if (callback)
                                                             callback->Continue(ok, ok ? text : QString());
                                                     }));
        return true;
    }
    return false;
}

bool RunFileDialog(QWidget *parent, int mode, const QString &defaultFilePath, int selectedAcceptFilter,
                   vennic::RefPtr<vennic::FileDialogCallback> callback)
{
    PageDialogProvider &dialogs = CurrentPageDialogProvider();
    const QString openCaption = QStringLiteral("打开");
    std::vector<QString> paths;
    auto addOne = [&paths](const QString &path) {
        // Qt returns an empty string for a cancelled chooser; dropping it here leaves the list
        // empty, which the end of the function tests.
        if (!path.isEmpty())
            paths.push_back(path);
    };
    // Flags above the low byte are cut off: 0x01000003 becomes 3, the save chooser.
    switch (mode & kFileDialogModeMask) {
    case vennic::FILE_DIALOG_OPEN:
        addOne(dialogs.getOpenFileName(parent, openCaption));
        break;
    case vennic::FILE_DIALOG_OPEN_MULTIPLE:
        for (const QString &path : dialogs.getOpenFileNames(parent, openCaption))
            addOne(path);
        break;
    case vennic::FILE_DIALOG_OPEN_FOLDER:
        addOne(dialogs.getExistingDirectory(parent, QStringLiteral("选择要上传的文件夹")));
        break;
    case vennic::FILE_DIALOG_SAVE:
        addOne(dialogs.getSaveFileName(parent, QStringLiteral("另存为"), defaultFilePath));
        break;
    // Adds no path, so an unknown mode such as 4 leaves the callback unanswered, like a cancelled
    // chooser.
    default:
        dialogs.critical(parent, QStringLiteral("错误"),
                         QCoreApplication::translate("PageDialogs", "open file \"%1\" for save!").arg(defaultFilePath));
        break;
    }
    // Nothing chosen: the callback goes unanswered, which the engine takes as cancelled.
    if (!paths.empty() && callback)
        callback->Continue(selectedAcceptFilter, paths);
    return true;
}

}  // namespace ebank_ui
