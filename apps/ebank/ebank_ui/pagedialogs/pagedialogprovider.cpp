#include "apps/ebank/ebank_ui/pagedialogs/pagedialogprovider.h"

#include "apps/ebank/ebank_ui/pagedialogs/certificatesview.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace ebank_ui {

namespace {

PageDialogProvider *&installed()
{
    static PageDialogProvider *provider = nullptr;
    return provider;
}

}  // namespace

PageDialogProvider::~PageDialogProvider() = default;

void PageDialogProvider::information(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::information(parent, title, text, QMessageBox::Close);
}

bool PageDialogProvider::question(QWidget *parent, const QString &title, const QString &text)
{
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

int PageDialogProvider::askQuestion(const QuestionBox &box)
{
    QMessageBox msgBox;
    msgBox.setIcon(box.noIcon ? QMessageBox::NoIcon : QMessageBox::Question);
    msgBox.setWindowTitle(box.title);
    msgBox.setText(box.text);
    if (box.fixedSize)
        msgBox.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    else if (box.noIcon)
        msgBox.setWindowFlags(Qt::Dialog);
    msgBox.setStandardButtons(QMessageBox::StandardButtons(box.acceptButton | box.rejectButton));
    msgBox.setButtonText(box.acceptButton, box.acceptText);
    msgBox.setButtonText(box.rejectButton, box.rejectText);
    if (box.defaultButton)
        msgBox.setDefaultButton(QMessageBox::StandardButton(box.defaultButton));
    return msgBox.exec();
}

QString PageDialogProvider::getText(QWidget *parent, const QString &title, const QString &label,
                                    const QString &text, bool *ok)
{
    return QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, ok);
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
    QMessageBox::critical(parent, title, text, QMessageBox::Ok);
}

int PageDialogProvider::chooseCertificate(const vennic::X509CertificateList &certificates)
{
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
    return provider ? *provider : shipped;
}

PageDialogProvider *SetPageDialogProvider(PageDialogProvider *provider)
{
    PageDialogProvider *previous = installed();
    installed() = provider;
    return previous;
}

}  // namespace ebank_ui
