/*
 * Runs the Qt dialogs for script dialogs, file choosers and certificate requests, and lets a test
 * replace them through one shared pointer. Boxes are built, given their text format and modality,
 * passed to ShowAboveClient and left to report through a callback. File and certificate choosers
 * instead block until the user is done and return the result. CurrentPageDialogProvider reads the
 * pointer on each call, and null means the shipped provider.
 */
#include "apps/ebank/ebank_ui/pagedialogs/pagedialogprovider.h"

#include "apps/ebank/ebank_ui/pagedialogs/certificatesview.h"
#include "apps/ebank/ebank_ui/pagedialogs/clientboxes.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

namespace ebank_ui {

namespace {

// Returns a reference so that SetPageDialogProvider can assign through it; the local static is
// null until then.
PageDialogProvider *&installed()
{
    static PageDialogProvider *provider = nullptr;
    return provider;
}

// A box of page text, shown without waiting, modal to its window only. Qt would take text
// that looks like markup as rich text and render a page's HTML inside a native box: it is
// shown as plain text.
QMessageBox *plainTextNotice(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                             QMessageBox::StandardButtons buttons)
{
    auto *box = new QMessageBox(icon, title, text, buttons, parent);
    box->setTextFormat(Qt::PlainText);
    // Window modality blocks the parent's window, so a box without a parent is left non-modal.
    box->setWindowModality(parent ? Qt::WindowModal : Qt::NonModal);
    ShowAboveClient(box);
    return box;
}

}  // namespace

PageDialogProvider::~PageDialogProvider() = default;

QDialog *PageDialogProvider::information(QWidget *parent, const QString &title, const QString &text,
                                         std::function<void()> closed)
{
    QMessageBox *box = plainTextNotice(parent, QMessageBox::Information, title, text, QMessageBox::Close);
    // finished is emitted for the Close button, Escape and reject() alike, so closed runs however
    // the box ends. It is captured by value because the box outlives this call.
    QObject::connect(box, &QDialog::finished, box, [closed](int) { closed(); });
    return box;
}

QDialog *PageDialogProvider::question(QWidget *parent, const QString &title, const QString &text,
                                      std::function<void(bool yes)> answered)
{
    QMessageBox *box = plainTextNotice(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No);
    // The result is the clicked standard button. Escape counts as No and reject() from code gives
    // 0, so both reach the callback as false.
    QObject::connect(box, &QDialog::finished, box, [answered](int result) { answered(result == QMessageBox::Yes); });
    return box;
}

void PageDialogProvider::askQuestion(const QuestionBox &box, std::function<void(int)> answered)
{
    auto *msgBox = new QMessageBox;
    msgBox->setIcon(box.noIcon ? QMessageBox::NoIcon : QMessageBox::Question);
    msgBox->setWindowTitle(box.title);
    msgBox->setText(box.text);
    // The fixed size wins when both flags are set. Window flags are set before the box is shown,
    // because changing them hides a visible widget.
    if (box.fixedSize)
        msgBox->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    else if (box.noIcon)
        msgBox->setWindowFlags(Qt::Dialog);
    // The buttons must exist before the calls below can find them to set their texts and the
    // default.
    msgBox->setStandardButtons(QMessageBox::StandardButtons(box.acceptButton | box.rejectButton));
    msgBox->setButtonText(box.acceptButton, box.acceptText);
    msgBox->setButtonText(box.rejectButton, box.rejectText);
    if (box.defaultButton)
        msgBox->setDefaultButton(QMessageBox::StandardButton(box.defaultButton));
    // A notice lets the user go on; a question is about the whole client.
    msgBox->setWindowModality(box.noIcon ? Qt::NonModal : Qt::ApplicationModal);
    ShowAboveClient(msgBox, std::move(answered));
}

QDialog *PageDialogProvider::getText(QWidget *parent, const QString &title, const QString &label,
                                     const QString &text, std::function<void(bool ok, const QString &text)> answered)
{
    auto *dialog = new QInputDialog(parent);
    dialog->setWindowTitle(title);
    dialog->setLabelText(label);
    dialog->setTextValue(text);
    dialog->setTextEchoMode(QLineEdit::Normal);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // The label is the page's text too.
    for (QLabel *shown : dialog->findChildren<QLabel *>())
        shown->setTextFormat(Qt::PlainText);
    // Text typed before cancelling is dropped: the callback then gets false and an empty string.
    ShowAboveClient(dialog, [dialog, answered](int result) {
        const bool accepted = result == QDialog::Accepted;
        answered(accepted, accepted ? dialog->textValue() : QString());
    });
    return dialog;
}

QString PageDialogProvider::getOpenFileName(QWidget *parent, const QString &caption)
{
    return QFileDialog::getOpenFileName(parent, caption, QString(), QString(), nullptr);
}

QStringList PageDialogProvider::getOpenFileNames(QWidget *parent, const QString &caption)
{
    return QFileDialog::getOpenFileNames(parent, caption, QString(), QString(), nullptr);
}

QString PageDialogProvider::getExistingDirectory(QWidget *parent, const QString &caption)
{
    return QFileDialog::getExistingDirectory(parent, caption, QString(), QFileDialog::ShowDirsOnly);
}

QString PageDialogProvider::getSaveFileName(QWidget *parent, const QString &caption, const QString &startPath)
{
    return QFileDialog::getSaveFileName(parent, caption, startPath, QString(), nullptr);
}

void PageDialogProvider::critical(QWidget *parent, const QString &title, const QString &text)
{
    plainTextNotice(parent, QMessageBox::Critical, title, text, QMessageBox::Ok);
}

int PageDialogProvider::chooseCertificate(const vennic::X509CertificateList &certificates)
{
    // The chooser writes its answer through this pointer. The value is kept here because the
    // chooser no longer exists when it is returned; -1 stands unless the chooser stores a row.
    int result = -1;
    // Deletes itself when exec returns.
    auto *chooser = new CertificatesView(certificates, &result, nullptr);
    chooser->exec();
    return result;
}

PageDialogProvider &CurrentPageDialogProvider()
{
    static PageDialogProvider shipped;
    PageDialogProvider *provider = installed();
    // Looked up anew on each call, so a replacement takes effect at the next call, but a reference
    // obtained earlier still names the old provider.
    return provider ? *provider : shipped;
}

PageDialogProvider *SetPageDialogProvider(PageDialogProvider *provider)
{
    // Read before the assignment, so that nested replacements can be undone in reverse order.
    PageDialogProvider *previous = installed();
    installed() = provider;
    return previous;
}

}  // namespace ebank_ui
