#include "apps/ebank/ebank_ui/pagewindow/pagewindow.h"

#include "apps/ebank/ebank_ui/pagedialogs/clientcertificates.h"
#include "apps/ebank/ebank_ui/pagedialogs/pagedialogs.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/replyarray.h"

PageWindow::PageWindow(QWidget *window) : m_window(window) {}

int PageWindow::OnSelectClientCertificate(vennic::RefPtr<vennic::Browser> browser, bool isProxy,
                                          const QString &host, int port,
                                          const vennic::X509CertificateList &certificates)
{
    (void)browser;
    (void)isProxy;
    (void)port;
    return ebank_ui::SelectClientCertificate(host, certificates);
}

bool PageWindow::OnJSDialog(vennic::RefPtr<vennic::Browser> browser, const QString &origin_url,
                            vennic::JSDialogType dialog_type, const QString &message_text,
                            const QString &default_prompt_text, vennic::RefPtr<vennic::JSDialogCallback> callback,
                            bool &suppress_message)
{
    (void)browser;
    return ebank_ui::RunJSDialog(m_window, origin_url, dialog_type, message_text, default_prompt_text, callback,
                                 suppress_message);
}

bool PageWindow::OnFileDialog(vennic::RefPtr<vennic::Browser> browser, vennic::FileDialogMode mode,
                              const QString &title, const QString &default_file_path,
                              const std::vector<QString> &accept_filters, int selected_accept_filter,
                              vennic::RefPtr<vennic::FileDialogCallback> callback)
{
    (void)browser;
    (void)title;
    (void)accept_filters;
    return ebank_ui::RunFileDialog(m_window, static_cast<int>(mode), default_file_path, selected_accept_filter,
                                   callback);
}

void PageWindow::OnProcessMessageReceived(std::string name, std::wstring argsJson, bool sync, std::wstring &result)
{
    QList<QVariant> args;
    if (!ebank_ui::ParseCommandArguments(argsJson, args))
        return;  // not even a window command runs
    if (OnWindowCommand(name, args, sync, result))
        return;
    if (receivedSyncMsg *dispatcher = commandDispatcher())
        dispatcher->OnProcessMessageReceived(name, args, sync, result);
}

std::string PageWindow::GetCertSerial(const QByteArray &serialBytes)
{
    return ebank_ui::GetCertSerial(serialBytes);
}
