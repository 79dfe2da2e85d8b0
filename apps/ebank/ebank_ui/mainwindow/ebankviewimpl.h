#pragma once

#include "apps/ebank/ebank_ui/pagewindow/singlepagewindow.h"
#include "apps/ebank/ebank_ui/pagewindow/windowdrag.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <string>

class BrowserContext;
class EBankViewImplPrivate;
class QNetworkAccessManager;
class QNetworkReply;
class UpdatePkgDownloadWindow;
class UpdateTips;
class VersionDisabled;
struct PopupViewInfo;
class QBoxLayout;
class QCloseEvent;
class QMenu;
class receivedSyncMsg;
class searchForm;

// The client's main window: shows the bank's pages in one engine page, holds the search bar
// and runs the start-up tasks when it is built. The application context creates it once
// (ebank_ui::CreateView, ViewType::Main), keeps it as the main view, drives its page by
// browser id and reports the page's events to it. Main thread only.
class EBankViewImpl : public QMainWindow, public SinglePageWindow
{
    Q_OBJECT

public:
    // Builds and shows the window, asks for its page and starts the start-up tasks: the
    // browser-configuration refresh answers later, and the other tasks follow it.
    explicit EBankViewImpl(BrowserContext *context, QWidget *parent = nullptr);
    ~EBankViewImpl() override;

    // BrowserView
    // Once the refresh has settled the browser configuration and the other start-up tasks have
    // run; never after the window has gone or begun to quit.
    void AfterStartupTasks(std::function<void()> next) override;
    // The page becomes the window's; while the first address is not known it shows that the
    // home page is on its way.
    void OnBrowserCreated(vennic::RefPtr<vennic::Browser> browser) override;
    void OnSetAddress(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url) override;
    void showHideWindow() override;
    void hideWindow() override;
    // A download finished: offers to show the download manager (modal).
    void showDownloadCompleteWnd() override;
    // A download started: a toast at the bottom-right corner of the work area.
    void showStartDownloadWnd() override;
    // A download refused for want of a name that fits: an error box over this window.
    void showDownloadFailedWnd() override;
    // Links the tabbed window of handle: its settings, download and repair requests open
    // this window's dialog pages. Nothing when the handle names no window.
    void connectEbankWithBrowser(vennic::WindowHandle handle) override;
    // The first address: "address" of the documents-folder config_app when set, else g_page_homezip.
    void GetUrlFromConfig(std::wstring &url) override;
    // The bank host, the cached home archive and its password from the browser configuration;
    // all three left as they are when the configuration does not decrypt.
    void GetHomeZipInfoConfig(std::wstring &host, std::wstring &archivePath, std::wstring &password) override;

    // Shows the search engine's front page in place of the blocked one; always handled.
    bool OnNavigateBlocked(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url,
                           const std::string &postBody, const std::string &contentType) override;
    // Key code 70 (the find key) shows the search bar, in its strip between the menu bar and
    // the page.
    void OnKeyboardEmitted(vennic::RefPtr<vennic::Browser> browser, int keyCode) override;

    // Tells the page that every plug-in has been installed.
    void installAllPluginsFinished();

    // Closes the window's page through the context (the window goes once it has closed);
    // nothing without a page.
    void CloseBrowser();

    // The search bar, a strip of the window shown above the page.
    searchForm *searchBar() const;

    // The update offer, the version-disabled notice and the update package window last
    // opened; null when none is (or no longer is) open.
    UpdateTips *updateOffer() const;
    VersionDisabled *versionDisabledNotice() const;
    UpdatePkgDownloadWindow *updateDownloadWindow() const;
    // The tray icon's menu (its 退出 closes the window); made on desktops without a tray too.
    QMenu *trayMenu() const;

signals:
    void showMaxWindow();
    // Navigation requested while the window is hidden; the linked tabbed window acts on them.
    void gobackSignal();
    void refreshSignal();
    void gohomeSignal();

public slots:
    void on_MaxAndNormal_Changed();
    // Finds searchContent in the page: forward, case-sensitive, starting anew.
    void searchBrowserContent(QString searchContent);
    void stopSearching();
    void changeToMaxWindow();
    // The page's close request: asks, then minimises ("QuitMode" non-zero) or closes the window.
    void on_closeButton_clicked();
    void on_Minimized_click();
    // Navigation of the window's page; while the window is hidden, the linked tabbed window's
    // (gobackSignal, refreshSignal, gohomeSignal).
    void on_gobackButton_clicked();
    void on_refreshButton_clicked();
    void on_homeButton_clicked();
    // The built-in dialog pages, each in a dialog window of the context; an open one is shown
    // again where the window keeps its handle.
    void on_settingButton_clicked();
    void on_downloadButton_clicked();
    void on_certManageButton_clicked();
    void on_monitorButton_clicked();
    void checkBankEnvPopWnd();
    void showOneClickReassembly();
    // Any activation of the tray icon brings the window back and to the front.
    void on_trayIcon_activated(QSystemTrayIcon::ActivationReason reason);

    // Update service and password-input plug-in.
    // Asks the update service for the newest version; the answer may open the update offer
    // or the version-disabled notice. Also the settings dialog's update request.
    void queryVersionUpdate();
    // The answers of the device report, the version policy and the update query.
    void onHttpLoginDataFinished(QNetworkReply *reply);
    void onHttpVersionDisabledFinished(QNetworkReply *reply);
    void onUpdateVersionFinished(QNetworkReply *reply);
    // Opens the client's download page in the system browser, then closes the window.
    void openDownLoadClientPageInChrome();
    // The update offer was dismissed.
    void cancelUpdateSlots();
    // Opens the update package window on the last known package link and starts the download.
    void startDownloadNewVersion();
    // Starts the password-input plug-in's guard service unless exactly two plug-in processes run.
    void startPasswordPlugin();

protected:
    // The window's own page commands ("pageInited", "dragWindow", "loadUrl", ...); only
    // "getBaseWndbIsMax" answers.
    bool OnWindowCommand(const std::string &name, const QList<QVariant> &args, bool sync,
                         std::wstring &result) override;
    SinglePageHost &pageHost() override;

    // The page follows its host's size: the window's, less the search bar while it shows.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Every close of the window (its close button, the tray's 退出): minimises ("QuitMode"
    // non-zero) or asks, then hands the page (or, without one, the window) to the context to be
    // closed. Nothing while a quit clears the cache.
    void closeEvent(QCloseEvent *event) override;

private:
    void InitLogFile();
    void InitMenuBar();
    // Loads the crypto SDK library (GMELibraryLoader) before any page can call it; logs the outcome.
    void LoadCryptoLibrary();
    void InitGeometry();
    void InitSyncMsg();
    void RecordTimeLine();
    void InitUI();
    void InitSearchForm(QBoxLayout *strips);
    void InitQuitShortcut();
    void InitTrayIcon();
    void RunStartupTasks();

    // Update service: the version-policy query and the device report (both answered later).
    void queryVersionDisabled();
    void UploadDeviceInfo();
    // With the version marked disabled, the notice of text whose confirm button runs confirm.
    void versionDisabledTest(const QString &text, void (EBankViewImpl::*confirm)());
    void openVersionDisabled(const QString &text, void (EBankViewImpl::*confirm)());
    // The settings dialog of handle asks for update queries through its startUpdate signal.
    void linkSettingsDialogUpdate(vennic::WindowHandle handle);

    // Refreshes the browser configuration and the home archive of the cache folder, starting on
    // the next turn of the event loop; FinishStartupTasks follows when it ends.
    void UpdateBrowserConfigFile();
    // The start-up tasks after the refresh, then what waited for them.
    void FinishStartupTasks();
    // Drops what the start-up has not done yet: the window is quitting.
    void AbandonStartup();
    // The browser configuration of the cache folder, decrypted; "" when it does not decrypt.
    std::string decryptBrowserConfig();

    int browserId() const;
    // Before quitting: closes the search bar and the settings, monitor and download dialogs
    // that still exist and clears the cache ("cacheFlag" "1"); cleared (may be empty) runs once
    // clearing has ended, at once when there is none.
    void prepareToQuit(std::function<void()> cleared = {});
    // What a yes to the quit question ends: the main window (its close flow), or the whole
    // client (Ctrl+Q, from any window).
    enum class QuitScope { Window, Client };
    // Asks the quit question and quits on yes, whatever "QuitMode" says; asked once at a time,
    // and not while a quit clears the cache.
    void askToQuit(QuitScope scope);
    // The user answered the quit question with yes: once clearing has ended the page closes,
    // then the window, and for the whole client every other window with it.
    void quitNow(QuitScope scope);
    // Closes the page, then the window, for good.
    void closeToQuit();
    // Hides ended (an update window whose job is over) and asks to quit; ended comes back
    // when the user stays.
    void closeInsteadOf(QWidget *ended);
    // The window to show again when the user stays (or the window only minimises): the one put
    // away for the question, else the version-disabled notice; null when there is none.
    QWidget *takeBackWhenStaying();
    // The context's window of a dialog handle; null when it is gone or was never opened.
    BrowserView *existingDialog(vennic::WindowHandle handle) const;
    // Opens a dialog page in a new dialog window; its container handle.
    vennic::WindowHandle openDialog(const PopupViewInfo &info);
    vennic::WindowHandle openDownloadManager();

    std::unique_ptr<EBankViewImplPrivate> d;
    QPointer<searchForm> m_searchForm;
    QPointer<QSystemTrayIcon> m_trayIcon;  // made where the desktop has a tray
    QMenu *m_trayMenu = nullptr;
    bool m_isNormal = true;
    PageDrag m_pageDrag{this};
    std::unique_ptr<receivedSyncMsg> m_syncMsg;
    SurfaceDrag m_surfaceDrag{this};
    // Container handles of the dialog pages; null until opened, never cleared (a closed
    // dialog is simply not found again).
    vennic::WindowHandle m_settingViewHandle = nullptr;
    vennic::WindowHandle m_monitorViewHandle = nullptr;
    vennic::WindowHandle m_downloadViewHandle = nullptr;
    vennic::WindowHandle m_fixAllViewHandle = nullptr;
    // Access managers of the start-up tasks, children of the window, made on first use.
    QNetworkAccessManager *m_deviceReportManager = nullptr;
    QNetworkAccessManager *m_versionDisabledManager = nullptr;
    QNetworkAccessManager *m_updateManager = nullptr;
    // The newest version's package link from the last update answer that offered one.
    QString m_updateUrl;
    // Owns the start-up download while it runs: deleting it drops the download.
    QPointer<QObject> m_startupDownload;
    bool m_startupDone = false;
    std::function<void()> m_afterStartup;
    // "Opening the home page", shown in the page host until the first address is on its way.
    QPointer<QWidget> m_openingLabel;
};
