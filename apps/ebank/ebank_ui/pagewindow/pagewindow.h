#pragma once

#include "apps/ebank/ebank_ui/context/browserview.h"

#include <QList>
#include <QVariant>

#include <functional>
#include <string>

class BrowserContext;
class QByteArray;
class QCloseEvent;
class QEvent;
class QWidget;
class receivedSyncMsg;

// The part of a window that is the same in every window showing pages: its pages' client
// certificates, script dialogs and file choosers are answered by the shared page dialogs,
// a page command's arguments are read once, before the window's own commands and then its
// dispatcher see them, downloads are saved and opened alike, and blocked navigations and new
// pages are dropped unless the window says otherwise, and the window carries the client's
// quit key (ebank_ui::QuitKey). Main thread only.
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

    // Where a download of fileName is saved: the "downloadPath" setting (at least two
    // characters) or the home folder's "Downloads", then "/" and the name's last path
    // component. Empty when the name is refused (empty, ".", ".." or holding a NUL).
    std::wstring GetSaveFilePath(std::wstring fileName) override;
    // Opens the folder that holds path with the system's handler.
    void OpenFilePath(std::wstring path) override;
    // Opens the file with the system's handler.
    void OpenFile(std::wstring path) override;

    // Blocked navigations and new pages are dropped.
    bool OnNavigateBlocked(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url,
                           const std::string &postBody, const std::string &contentType) override;
    bool OnNewPageBlocked(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url) override;

    // The serial text of a certificate's serial-number bytes (ebank_ui::GetCertSerial).
    static std::string GetCertSerial(const QByteArray &serialBytes);

protected:
    // For the window's event(): a window that gains the keyboard focus, or is activated (the
    // focus lies in the page's view, so the window often sees only its activation), becomes
    // the context's current window.
    void TrackActivation(const QEvent *event, BrowserContext *context);
    // For the window's closeEvent: with pages, the window stays and closePages asks them to
    // close (the context destroys the window after the last); without, the window closes and
    // the context destroys it on the next turn of the loop, as a window left registered would
    // keep the client running. CloseView destroys the window, so not from inside this event.
    void CloseAsPagesAllow(QCloseEvent *event, BrowserContext *context, bool hasPages,
                           const std::function<void()> &closePages);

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
    // The window's page-command dispatcher, which the window owns and keeps until it is
    // destroyed; until set, page commands other than the window's own run nothing.
    void SetCommandDispatcher(receivedSyncMsg *dispatcher);
    // The window's maximise-or-restore button: maximises when maximizeNext, else shows the
    // window normal; maximizeNext flips.
    void ToggleMaximized(bool &maximizeNext);

private:
    // "<window class>::<what>:", the start of the window's log lines.
    QString logPrefix(const char *what) const;

    QWidget *m_window;
    receivedSyncMsg *m_dispatcher = nullptr;
};
