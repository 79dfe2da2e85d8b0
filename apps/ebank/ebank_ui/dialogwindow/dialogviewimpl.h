#pragma once

#include "apps/ebank/ebank_ui/context/popupviewinfo.h"
#include "apps/ebank/ebank_ui/pagewindow/singlepagewindow.h"
#include "apps/ebank/ebank_ui/pagewindow/windowdrag.h"

#include <QWidget>

#include <memory>
#include <string>

class BrowserContext;
class QCloseEvent;
class QEvent;
class QResizeEvent;
class receivedSyncMsg;
struct SinglePageState;

// A frameless top-level window that shows exactly one page and nothing else: the client's
// built-in pages that the main window opens, pages opened by the page command "addNewPage",
// and page popups opened as a new popup or a new window. The application context creates
// it (ebank_ui::CreateView, ViewType::Dialog), owns it and passes it the events and the
// commands of its page. The page moves the window with "dragWindow"; every other command
// goes to the window's dispatcher. Main thread only.
class DialogViewImpl : public QWidget, public SinglePageWindow
{
    Q_OBJECT

public:
    // Placed at info's x, y with its width and height and shown at once, before it has a
    // page; info's url is the context's to load (LoadUrl).
    DialogViewImpl(const PopupViewInfo &info, BrowserContext *context, QWidget *parent = nullptr);
    ~DialogViewImpl() override;

    // BrowserView
    // Brings the window back to the front and shows it.
    void showHideWindow() override;
    // The context sends every download notice to the main window; these do nothing.
    void showDownloadCompleteWnd() override;
    void showStartDownloadWnd() override;
    // The window's title follows the page's.
    void OnSetTitle(vennic::RefPtr<vennic::Browser> browser, const std::wstring &title) override;
    // Escape closes the window while it shows one of the client's own pages; the engine keeps
    // the key from every page, so a page of the bank never loses it to this.
    void OnKeyboardEmitted(vennic::RefPtr<vennic::Browser> browser, int keyCode) override;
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
    // The page command "dragWindow" moves the window and answers nothing.
    bool OnWindowCommand(const std::string &name, const QList<QVariant> &args, bool sync,
                         std::wstring &result) override;
    SinglePageHost &pageHost() override;

    // Gaining the keyboard focus or the activation makes this the context's current window.
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // With a page, the window stays until the page has closed.
    void closeEvent(QCloseEvent *event) override;

private:
    void InitSyncMsg();
    void InitUI();

    std::unique_ptr<SinglePageState> d;
    std::unique_ptr<receivedSyncMsg> m_syncMsg;
    PageDrag m_pageDrag{this};
};
