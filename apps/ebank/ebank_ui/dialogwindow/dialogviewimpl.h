#pragma once

#include "apps/ebank/ebank_ui/context/browserview.h"
#include "apps/ebank/ebank_ui/context/popupviewinfo.h"

#include <QByteArray>
#include <QPoint>
#include <QWidget>

#include <memory>
#include <string>

class BrowserContext;
class DialogViewImplPrivate;
class QCloseEvent;
class QEvent;
class QFocusEvent;
class QResizeEvent;
class receivedSyncMsg;

// A frameless top-level window that shows exactly one page and nothing else: the client's
// built-in pages that the main window opens, pages opened by the page command "addNewPage",
// and page popups opened as a new popup or a new window. The application context creates
// it (ebank_ui::CreateView, ViewType::Dialog), owns it and passes it the events and the
// commands of its page. The page moves the window with "dragWindow"; every other command
// goes to the window's dispatcher. Main thread only.
class DialogViewImpl : public QWidget, public BrowserView
{
    Q_OBJECT

public:
    // Placed at info's x, y with its width and height and shown at once, before it has a
    // page; info's url is the context's to load (LoadUrl).
    DialogViewImpl(const PopupViewInfo &info, BrowserContext *context, QWidget *parent = nullptr);
    ~DialogViewImpl() override;

    // BrowserView
    // The widget that hosts the window's page.
    vennic::WindowHandle GetContanierHandle() override;
    // Navigates the window's page; without a page, asks the context for one on url 100 ms
    // later (once the event loop runs).
    void LoadUrl(std::wstring url) override;
    // Where a download of fileName is saved: the "downloadPath" setting (at least two
    // characters) or the home folder's "Downloads", then "/" and the name's last path
    // component. Empty when the name is refused (empty, ".", ".." or holding a NUL).
    std::wstring GetSaveFilePath(std::wstring fileName) override;
    // Brings the window back to the front and shows it.
    void showHideWindow() override;
    // The context sends every download notice to the main window; these do nothing.
    void showDownloadCompleteWnd() override;
    void showStartDownloadWnd() override;
    // Opens the folder that holds path with the system's handler.
    void OpenFilePath(std::wstring path) override;
    // Opens the file with the system's handler.
    void OpenFile(std::wstring path) override;
    // A page command: "dragWindow" moves the window and leaves result untouched; every other
    // name goes to the window's dispatcher, which writes its reply array into result.
    // Arguments that are no JSON array run nothing.
    void OnProcessMessageReceived(std::string name, std::wstring argsJson, bool sync,
                                  std::wstring &result) override;

    // The reported page becomes the window's page and fills the page host; an earlier page
    // keeps running but no longer closes the window.
    void OnBrowserCreated(vennic::RefPtr<vennic::Browser> browser) override;
    void OnPopupCreated(vennic::RefPtr<vennic::Browser> browser) override;
    void OnBrowserClosing(vennic::RefPtr<vennic::Browser> browser) override;
    // When the window's own page has closed, the context destroys the window 10 ms later.
    void OnBrowserClosed(vennic::RefPtr<vennic::Browser> browser) override;
    void OnNewPage(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url) override;
    // The window's title follows the page's.
    void OnSetTitle(vennic::RefPtr<vennic::Browser> browser, const std::wstring &title) override;
    void OnSetAddress(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url) override;
    void OnSetFullscreen(vennic::RefPtr<vennic::Browser> browser, bool fullscreen) override;
    // Blocked navigations and new pages are dropped.
    bool OnNavigateBlocked(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url,
                           const std::string &postBody, const std::string &contentType) override;
    bool OnNewPageBlocked(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url) override;
    void OnKeyboardEmitted(vennic::RefPtr<vennic::Browser> browser, int keyCode) override;
    // A preferred certificate on the bank's hosts, else the user's choice; -1 for none.
    int OnSelectClientCertificate(vennic::RefPtr<vennic::Browser> browser, bool isProxy, const QString &host,
                                  int port, const vennic::X509CertificateList &certificates) override;
    // The page's alert, confirm and prompt, as modal boxes of this window.
    bool OnJSDialog(vennic::RefPtr<vennic::Browser> browser, const QString &origin_url,
                    vennic::JSDialogType dialog_type, const QString &message_text,
                    const QString &default_prompt_text, vennic::RefPtr<vennic::JSDialogCallback> callback,
                    bool &suppress_message) override;
    // The page's file chooser, as a modal dialog of this window.
    bool OnFileDialog(vennic::RefPtr<vennic::Browser> browser, vennic::FileDialogMode mode, const QString &title,
                      const QString &default_file_path, const std::vector<QString> &accept_filters,
                      int selected_accept_filter, vennic::RefPtr<vennic::FileDialogCallback> callback) override;

    // The serial text of a certificate's serial-number bytes (ebank_ui::GetCertSerial).
    static std::string GetCertSerial(const QByteArray &serialBytes);

    // Asks the engine to close the window's page; the window follows once it has closed.
    void CloseBrowser();
    BrowserContext *GetBrowserContext();
    // Tells the page that every plug-in has been installed.
    void installAllPluginsFinished();

    // The window's page-command dispatcher.
    receivedSyncMsg *syncMsg() const;

signals:
    // The page asked for the update check ("checkUpdate").
    void startUpdate();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // With a page, the window stays until the page has closed.
    void closeEvent(QCloseEvent *event) override;

private:
    void InitSyncMsg();
    void InitUI();
    void adoptPage(vennic::RefPtr<vennic::Browser> browser);
    void dragWindow(int mode);
    QSize pageAreaSize() const;
    int browserId() const;

    std::unique_ptr<DialogViewImplPrivate> d;
    std::unique_ptr<receivedSyncMsg> m_syncMsg;
    // The page's own dragging of the window ("dragWindow"), relative to the last step.
    bool m_pageDragging = false;
    QPoint m_lastCursorPos;
};
