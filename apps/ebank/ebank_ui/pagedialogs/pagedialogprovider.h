#pragma once

#include "vennic/client/x509_certificate.h"

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

namespace ebank_ui {

// A question box without parent, application-modal (a notice is not modal), icon Question
// unless noIcon, with two of QMessageBox's standard buttons (QMessageBox::StandardButton
// values) under texts of their own.
struct QuestionBox {
    QString title;
    QString text;
    int acceptButton = 0;
    QString acceptText;
    int rejectButton = 0;
    QString rejectText;
    int defaultButton = 0;    // 0: the box's own choice
    bool fixedSize = false;   // window flags Qt::Dialog with the fixed-size hint; else the box's own
    bool noIcon = false;      // no icon, window flags Qt::Dialog (a notice rather than a question)
};

// The dialogs that answer a page's script dialogs, file choosers and client-certificate
// requests, and the client's own questions. The shipped provider runs Qt's standard dialogs
// and the certificate chooser; tests put one of their own in place (SetPageDialogProvider)
// and answer without a user. Boxes (information, question, text input, error, askQuestion)
// return at once and answer through their callback (a test's provider may show nothing and
// return no box); the choosers return the user's choice.
// Main thread only.
class PageDialogProvider
{
public:
    virtual ~PageDialogProvider();

    // An information box with a single Close button, modal to parent only; returns the box at
    // once and calls closed once the user has closed it.
    virtual QDialog *information(QWidget *parent, const QString &title, const QString &text,
                                 std::function<void()> closed);
    // A question box with Yes and No, modal to parent only; returns the box at once and later
    // hands answered true only when the user answered Yes.
    virtual QDialog *question(QWidget *parent, const QString &title, const QString &text,
                              std::function<void(bool yes)> answered);
    // A one-line text input (normal echo) starting with text, modal to parent only; returns
    // the box at once and later hands answered whether the user confirmed, and the text.
    virtual QDialog *getText(QWidget *parent, const QString &title, const QString &label, const QString &text,
                             std::function<void(bool ok, const QString &text)> answered);
    // File and folder choosers: empty start folder and filter unless given; empty when cancelled.
    virtual QString getOpenFileName(QWidget *parent, const QString &caption);
    virtual QStringList getOpenFileNames(QWidget *parent, const QString &caption);
    virtual QString getExistingDirectory(QWidget *parent, const QString &caption);
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &startPath);
    // An error box with one Ok button, modal to parent only; returns at once.
    virtual void critical(QWidget *parent, const QString &title, const QString &text);
    // A question box of the client's own (the quit question, the download notice); returns at
    // once and later hands answered the standard button the user clicked, or the box's escape
    // result.
    virtual void askQuestion(const QuestionBox &box, std::function<void(int)> answered);
    // The certificate chooser (CertificatesView, no parent): the chosen index, -1 for none.
    virtual int chooseCertificate(const vennic::X509CertificateList &certificates);
};

// The provider in use: the shipped one unless a test has set its own.
PageDialogProvider &CurrentPageDialogProvider();

// Makes provider (not owned; null puts the shipped one back) the one in use and returns the
// one it replaced (null when the shipped one was in use).
PageDialogProvider *SetPageDialogProvider(PageDialogProvider *provider);

}  // namespace ebank_ui
