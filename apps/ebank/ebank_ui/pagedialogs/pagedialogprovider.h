#pragma once

#include "vennic/client/x509_certificate.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace ebank_ui {

// The modal dialogs that answer a page's script dialogs, file choosers and client-certificate
// requests. The shipped provider runs Qt's standard dialogs and the certificate chooser;
// tests put one of their own in place (SetPageDialogProvider) and answer without a user.
// Every call is modal and returns once the user has answered. Main thread only.
class PageDialogProvider
{
public:
    virtual ~PageDialogProvider();

    // An information box with a single Close button.
    virtual void information(QWidget *parent, const QString &title, const QString &text);
    // A question box with Yes and No; true only when the user answered Yes.
    virtual bool question(QWidget *parent, const QString &title, const QString &text);
    // A one-line text input (normal echo) starting with text; *ok tells whether the user
    // confirmed.
    virtual QString getText(QWidget *parent, const QString &title, const QString &label, const QString &text,
                            bool *ok);
    // File and folder choosers: empty start folder and filter unless given; empty when cancelled.
    virtual QString getOpenFileName(QWidget *parent, const QString &caption);
    virtual QStringList getOpenFileNames(QWidget *parent, const QString &caption);
    virtual QString getExistingDirectory(QWidget *parent, const QString &caption);
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &startPath);
    // An error box with one Ok button.
    virtual void critical(QWidget *parent, const QString &title, const QString &text);
    // The certificate chooser (CertificatesView, no parent): the chosen index, -1 for none.
    virtual int chooseCertificate(const vennic::X509CertificateList &certificates);
};

// The provider in use: the shipped one unless a test has set its own.
PageDialogProvider &CurrentPageDialogProvider();

// Makes provider (not owned; null puts the shipped one back) the one in use and returns the
// one it replaced (null when the shipped one was in use).
PageDialogProvider *SetPageDialogProvider(PageDialogProvider *provider);

}  // namespace ebank_ui
