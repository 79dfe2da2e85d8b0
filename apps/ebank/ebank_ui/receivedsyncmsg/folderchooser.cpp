/*
 * Passes a folder request to a replaceable chooser, or to the system's dialog when none is set.
 * The answer comes back through the callback after the call has returned from opening the dialog.
 */
#include "apps/ebank/ebank_ui/receivedsyncmsg/folderchooser.h"

#include <QFileDialog>

#include <memory>

namespace ebank_ui {

namespace {

FolderChooser &currentChooser()
{
    // One chooser for the whole process, empty until SetFolderChooser fills it.
    static FolderChooser chooser;
    return chooser;
}

// The system's folder dialog, shown window-modal without a nested event loop: every page
// keeps being served while it is open.
void systemChooser(const QString &caption, const QString &startFolder, FolderChosen done)
{
    auto *dialog = new QFileDialog(nullptr, caption, startFolder);
    // The dialog has no parent that would delete it, so it deletes itself on closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // Shared by both handlers: a choice also raises finished, which would otherwise answer again
    // with the empty text.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done, answered](const QString &folder) {
        *answered = true;
        done(folder);
    });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [done, answered](int) {
        if (!*answered) {
            *answered = true;
            done(QString());
        }
    });
    dialog->open();
}

}  // namespace

void ChooseFolder(const QString &caption, const QString &startFolder, FolderChosen done)
{
    const FolderChooser &chooser = currentChooser();
    if (chooser)
        chooser(caption, startFolder, std::move(done));
    else
        systemChooser(caption, startFolder, std::move(done));
}

FolderChooser SetFolderChooser(FolderChooser chooser)
{
    // A moved-from function has no specified content, so the next line must assign it.
    FolderChooser previous = std::move(currentChooser());
    currentChooser() = std::move(chooser);
    return previous;
}

}  // namespace ebank_ui
