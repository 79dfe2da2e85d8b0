// The main window's answers to client-certificate requests, script dialogs and file
// choosers: the same as every window's.
#include "apps/ebank/ebank_ui/mainwindow/ebankviewimpl.h"

#include "apps/ebank/ebank_ui/pagedialogs/clientcertificates.h"
#include "apps/ebank/ebank_ui/pagedialogs/pagedialogs.h"

int EBankViewImpl::OnSelectClientCertificate(vennic::RefPtr<vennic::Browser> browser, bool isProxy,
                                             const QString &host, int port,
                                             const vennic::X509CertificateList &certificates)
{
    (void)browser;
    (void)isProxy;
    (void)port;
    return ebank_ui::SelectClientCertificate(host, certificates);
}

bool EBankViewImpl::OnJSDialog(vennic::RefPtr<vennic::Browser> browser, const QString &origin_url,
                               vennic::JSDialogType dialog_type, const QString &message_text,
                               const QString &default_prompt_text,
                               vennic::RefPtr<vennic::JSDialogCallback> callback, bool &suppress_message)
{
    (void)browser;
    return ebank_ui::RunJSDialog(this, origin_url, dialog_type, message_text, default_prompt_text, callback,
                                 suppress_message);
}

bool EBankViewImpl::OnFileDialog(vennic::RefPtr<vennic::Browser> browser, vennic::FileDialogMode mode,
                                 const QString &title, const QString &default_file_path,
                                 const std::vector<QString> &accept_filters, int selected_accept_filter,
                                 vennic::RefPtr<vennic::FileDialogCallback> callback)
{
    (void)browser;
    (void)title;
    (void)accept_filters;
    return ebank_ui::RunFileDialog(this, int(mode), default_file_path, selected_accept_filter, callback);
}
