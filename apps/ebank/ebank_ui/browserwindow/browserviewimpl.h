#pragma once

#include "apps/ebank/ebank_ui/pagewindow/pagewindow.h"
#include "apps/ebank/ebank_ui/pagewindow/windowdrag.h"

#include <QWidget>

#include <memory>
#include <string>

class BrowserContext;
class BrowserViewImplPrivate;
class QCloseEvent;
class QEvent;
class QResizeEvent;
class QTabBar;
class receivedSyncMsg;
struct TabInfo;

// The tabbed browser window: holds the pages that other pages open as new tabs or as popups
// that are not dialogs. One tab per page in a tab bar; the selected tab's page fills the page
// host below it, the other pages are hidden. The application context creates it
// (ebank_ui::CreateView, ViewType::Browser), registers it under its container handle and
// reports its pages' events to it. The window closes 10 ms after its last page has closed.
// Main thread only.
class BrowserViewImpl : public QWidget, public PageWindow
{
    Q_OBJECT

public:
    explicit BrowserViewImpl(BrowserContext *context, QWidget *parent = nullptr);
    ~BrowserViewImpl() override;

    BrowserContext *GetBrowserContext() const;

    // BrowserView
    // The widget that hosts the pages; every tab's page is its child.
    vennic::WindowHandle GetContanierHandle() override;
    // Loads url into the selected tab; without one, opens a tab on url 100 ms later.
    void LoadUrl(std::wstring url) override;
    // Links this window to the main window of handle: its back, reload and home actions
    // act on this window's selected tab. A handle that names no window links nothing.
    void connectEbankWithBrowser(vennic::WindowHandle handle) override;
    // Download notices go to the main window; nothing here.
    void showDownloadCompleteWnd() override;
    void showStartDownloadWnd() override;

    // A page asked for with AddTab becomes a tab, selected unless asked for in the background.
    void OnBrowserCreated(vennic::RefPtr<vennic::Browser> browser) override;
    void OnBrowserClosing(vennic::RefPtr<vennic::Browser> browser) override;
    // Removes the page's tab; selects the most recently active remaining tab when the closed
    // one was selected; closes the window 10 ms after the last tab has gone.
    void OnBrowserClosed(vennic::RefPtr<vennic::Browser> browser) override;
    // A popup placed in this window becomes a new, selected tab.
    void OnPopupCreated(vennic::RefPtr<vennic::Browser> browser) override;
    // A page asked for a new tab on url.
    void OnNewPage(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url) override;
    void OnSetTitle(vennic::RefPtr<vennic::Browser> browser, const std::wstring &title) override;
    void OnSetFavicon(vennic::RefPtr<vennic::Browser> browser, vennic::RefPtr<vennic::Image> image,
                      const QString &iconUrl) override;
    void OnSetAddress(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url) override;
    void OnSetFullscreen(vennic::RefPtr<vennic::Browser> browser, bool fullscreen) override;
    void OnKeyboardEmitted(vennic::RefPtr<vennic::Browser> browser, int keyCode) override;

    // Tabs. AddTab asks the context for a page on url in this window; the tab exists once
    // the engine reports the page (OnBrowserCreated). The third flag has no effect.
    void AddTab(std::wstring url, bool background, bool third);
    // Selects the tab at index and shows its page; an index without a tab changes nothing.
    void SelectTab(int index);
    // Closes the page of the tab at index; the tab goes when the page has closed.
    void CloseTab(int index);
    // Selects the tab with the highest activation counter when tabs remain and none is
    // selected.
    void SortTopTab();
    // Closes every tab's page.
    void CloseAllTabs();
    // The lowest tab-bar index whose data is browserId; -1 when none is.
    int GetTabbarIndexByData(int browserId) const;
    void SetTitle(std::wstring title);

    // What tests and the window's owner may read of the tabs.
    int tabCount() const;
    // The selected tab's browser id; -1 when no tab is selected.
    int currentBrowserId() const;
    // The tab of browserId; null when the window has none.
    const TabInfo *tab(int browserId) const;
    QTabBar *tabBar() const;

    // No caller: asks the main window for the one-click repair window.
    void showOneClickReassembly();
    // No caller; the end of a plug-in installation is not told to this window's pages.
    void installAllPluginsFinished();

signals:
    void settingButton_clicked();
    void downloadButton_clicked();
    void showfixAll();

public slots:
    void on_settingButton_clicked();
    void on_downloadButton_clicked();
    void on_closeButton_clicked();
    void on_MaxAndNormal_Changed();
    void on_Minimized_click();
    void on_gobackButton_clicked();
    void on_refreshButton_clicked();
    void on_homeButton_clicked();

protected:
    // "backToLogin" closes the window and answers nothing.
    bool OnWindowCommand(const std::string &name, const QList<QVariant> &args, bool sync,
                         std::wstring &result) override;

    // Gaining the keyboard focus or the activation makes this the context's current window.
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // With tabs: closes every page and keeps the window until the last one has gone.
    // Without: hides the window and has the context destroy it on the next turn of the loop.
    void closeEvent(QCloseEvent *event) override;

private:
    void InitUI();
    void InitSyncMsg();
    // The tab-bar entry and record of a page reported to this window.
    std::unique_ptr<TabInfo> MakeBundle(int id);
    // Shows the placeholder while no tab's page covers the page host.
    void updatePlaceholder();
    QSize pageAreaSize() const;

    bool m_maximizeNext = true;
    SurfaceDrag m_surfaceDrag{this};
    std::unique_ptr<BrowserViewImplPrivate> d;
    std::unique_ptr<receivedSyncMsg> m_syncMsg;
};
