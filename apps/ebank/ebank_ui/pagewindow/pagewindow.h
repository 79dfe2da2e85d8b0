#pragma once

#include "apps/ebank/ebank_ui/context/browserview.h"

#include <QList>
#include <QVariant>

#include <string>

class QByteArray;
class QWidget;
class receivedSyncMsg;

// The part of a window that is the same in every window showing pages: its pages' client
// certificates, script dialogs and file choosers are answered by the shared page dialogs,
// and a page command's arguments are read once, before the window's own commands and then
// its dispatcher see them. Main thread only.
class PageWindow : public BrowserView
{
public:
    // window parents the pages' dialogs; it is the window itself.
    explicit PageWindow(QWidget *window);

    // A preferred certificate on the bank's hosts, else the user's choice; -1 for none.
    int OnSelectClientCertificate(vennic::RefPtr<vennic::Browser> browser, bool isProxy, const QString &host,
                                  int port, const vennic::X509CertificateList &certificates) override;
    // The page's alert, confirm and prompt, as modal boxes of the window.
    bool OnJSDialog(vennic::RefPtr<vennic::Browser> browser, const QString &origin_url,
                    vennic::JSDialogType dialog_type, const QString &message_text,
                    const QString &default_prompt_text, vennic::RefPtr<vennic::JSDialogCallback> callback,
                    bool &suppress_message) override;
    // The page's file chooser, as a modal dialog of the window.
    bool OnFileDialog(vennic::RefPtr<vennic::Browser> browser, vennic::FileDialogMode mode, const QString &title,
                      const QString &default_file_path, const std::vector<QString> &accept_filters,
                      int selected_accept_filter, vennic::RefPtr<vennic::FileDialogCallback> callback) override;
    // A page command: arguments that are no JSON array run nothing; else the window's own
    // command (OnWindowCommand), or the dispatcher, which writes its reply array into result.
    void OnProcessMessageReceived(std::string name, std::wstring argsJson, bool sync,
                                  std::wstring &result) final;

    // The serial text of a certificate's serial-number bytes (ebank_ui::GetCertSerial).
    static std::string GetCertSerial(const QByteArray &serialBytes);

protected:
    // Runs name when it is one of the window's own commands and says whether it was.
    virtual bool OnWindowCommand(const std::string &name, const QList<QVariant> &args, bool sync,
                                 std::wstring &result)
    {
        (void)name;
        (void)args;
        (void)sync;
        (void)result;
        return false;
    }
    // The window's page-command dispatcher; null when it has none.
    virtual receivedSyncMsg *commandDispatcher() const = 0;

private:
    QWidget *m_window;
};
