// The application context: construction and destruction, the window registry and the
// page commands of the windows. Engine events are in browsercontextimpl_events.cpp.
#include "apps/ebank/ebank_ui/context/browsercontextimpl.h"

#include "apps/ebank/ebank_ui/app/ebank_ui.h"
#include "apps/ebank/ebank_ui/context/browsercontextimplprivate.h"
#include "apps/ebank/ebank_ui/context/builtinpages.h"
#include "apps/ebank/ebank_ui/context/routingrules.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/bridgemessage.h"
#include "apps/ebank/ebank_ui/views/createview.h"
#include "apps/ebank/services/config/buildsettings.h"
#include "vennic/archive/resource_file_map.h"
#include "resources/refusalpage.h"
#include "vennic/relay/archive_origin_trust.h"
#include "vennic/relay/refusal_page.h"
#include "vennic/client/browser_host.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <iostream>

BrowserContextImpl::BrowserContextImpl() : d(new BrowserContextImplPrivate)
{
    // The loop ends when the context closes its last window, not when Qt sees no visible
    // window: the main window is hidden while the browser window is open.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        app->setQuitOnLastWindowClosed(false);
    ebank_ui::SetBuiltInPageHost(BuildSettings::instance().contentNetworkHost());
    // The main window's first page comes from an archive: the renderer of its relay starts
    // now, while the rest of the start-up runs.
    vennic::SetArchiveInterceptionEnabled(!BuildSettings::instance().archiveSchemeFallback());
    // Archive hosts' origins that these rules leave untrusted show only the client's documents.
    vennic::SetWholeOriginTrust([](const QUrl &url) {
        const BuildSettings &settings = BuildSettings::instance();
        return ebank_ui::IsTrustedPageUrl(url.toString(), {settings.trustedHosts(), settings.ebankingOrigin(), false});
    });
    vennic::SetRefusalPage(resources::refusalPage());
    vennic::BrowserHost::PrepareArchiveInterception();
    d->loadDwonloadInfo();
    d->m_host.reset(new vennic::KovBrowserHost(this));
}

BrowserContextImpl::~BrowserContextImpl()
{
    d->flushDownloadInfo();
    d->m_browsers.clear();
    vennic::BrowserHost::DropPreparedArchiveInterception();

    // Windows are destroyed directly: the main window is not shown again and the loop is
    // not quit. A window's destructor may still reach the context, so the roles and the
    // registry are emptied before any window goes.
    d->m_mainView = d->m_browserView = d->m_currentView = nullptr;
    auto views = std::move(d->m_views);
    d->m_views.clear();
    auto closing = std::move(d->m_closingViews);
    d->m_closingViews.clear();
    for (auto &entry : views)
        entry.second.reset();
    closing.clear();

    d->m_host.reset();
}

vennic::WindowHandle BrowserContextImpl::InitEBankView(std::wstring url)
{
    std::unique_ptr<BrowserView> main(ebank_ui::CreateView(this, ViewType::Main));
    if (!main) {
        std::cout << "InitEBankView: no main window" << std::endl;
        return nullptr;
    }

    const BuildSettings &settings = BuildSettings::instance();
    vennic::SetArchiveInterceptionEnabled(!settings.archiveSchemeFallback());
    const QString archive = QCoreApplication::applicationDirPath() + QStringLiteral("/halvor_mac.zip");
    std::cout << "zipPath:: " << archive.toStdString() << std::endl;
    if (!settings.contentNetworkHost().isEmpty())
        vennic::InsertResourceFileMap(settings.contentNetworkHost().toStdWString(), archive.toStdWString(),
                                      settings.pageArchivePassword().toStdWString());

    BrowserView *mainView = main.get();
    const vennic::WindowHandle handle = d->registerView(std::move(main));
    if (!handle)
        return nullptr;
    d->m_mainView = d->m_currentView = mainView;

    // The window's page is being made meanwhile; it is given its first address once the
    // start-up download has settled the configuration that names the home archive.
    mainView->AfterStartupTasks([this, handle, url]() mutable {
        BrowserView *view = d->view(handle);
        if (!view)
            return;
        std::wstring homeHost, homeArchive, homePassword;
        view->GetHomeZipInfoConfig(homeHost, homeArchive, homePassword);
        if (!homeArchive.empty() && !homePassword.empty())
            vennic::InsertResourceFileMap(homeHost, homeArchive, homePassword);
        view->GetUrlFromConfig(url);
        if (!url.empty())
            view->LoadUrl(url);
    });
    return handle;
}

vennic::WindowHandle BrowserContextImpl::AddNewBrowserView(std::wstring url)
{
    return d->adoptView(ebank_ui::CreateView(this, ViewType::Browser), url, true);
}

vennic::WindowHandle BrowserContextImpl::AddNewBrowserView(PopupViewInfo &info)
{
    return d->adoptView(ebank_ui::CreateView(this, ViewType::Browser), info.url, true);
}

vennic::WindowHandle BrowserContextImpl::AddNewDialogView(std::wstring url)
{
    return d->adoptView(ebank_ui::CreateView(this, ViewType::Dialog), url, false);
}

vennic::WindowHandle BrowserContextImpl::AddNewDialogView(PopupViewInfo &info)
{
    return d->adoptView(ebank_ui::CreateView(info, this, ViewType::Dialog), info.url, false);
}

vennic::WindowHandle BrowserContextImpl::CreateNewPopupView(PopupViewInfo &info,
                                                            vennic::WindowOpenDisposition disposition)
{
    vennic::WindowHandle handle = nullptr;
    switch (ebank_ui::ChoosePopupWindow(disposition, d->m_browserView != nullptr)) {
    case ebank_ui::PopupWindow::NewDialog:
        handle = AddNewDialogView(info);
        break;
    case ebank_ui::PopupWindow::NewBrowser:
        AddNewBrowserView(info);
        [[fallthrough]];
    case ebank_ui::PopupWindow::ExistingBrowser:
        handle = d->m_browserView ? d->m_browserView->GetContanierHandle() : nullptr;
        break;
    }
    if (BrowserView *view = d->view(handle)) {
        SetCurrentBrowserView(view);
        return view->GetContanierHandle();
    }
    return handle;
}

void BrowserContextImpl::CloseView(vennic::WindowHandle handle)
{
    std::unique_ptr<BrowserView> view = d->unregisterView(handle);
    if (!view)
        return;
    if (view.get() == d->m_currentView)
        d->m_currentView = nullptr;
    if (view.get() == d->m_mainView)
        d->m_mainView = nullptr;
    if (view.get() == d->m_browserView) {
        d->m_browserView = nullptr;
        if (d->m_mainView)
            d->m_mainView->showHideWindow();
    }
    // Its pages are closed before a window asks to close; any left behind must not reach it.
    d->dropRecordsOf(view.get());
    d->destroyLater(std::move(view));

    if (d->m_views.empty())
        ebank_ui::QuitMessageLoop();
}

void BrowserContextImpl::SetCurrentBrowserView(BrowserView *view)
{
    d->m_currentView = view;
}

BrowserView *BrowserContextImpl::getBrowserViewByHandle(vennic::WindowHandle handle)
{
    return d->view(handle);
}

BrowserView *BrowserContextImpl::GetViewByBrowser(vennic::RefPtr<vennic::Browser> browser)
{
    if (!browser)
        return nullptr;
    auto it = d->m_browsers.find(browser->GetIdentifier());
    return it == d->m_browsers.end() ? nullptr : it->second->view;
}

vennic::WindowHandle BrowserContextImpl::GetBrowserViewHandle()
{
    return d->m_currentView ? d->m_currentView->GetContanierHandle() : nullptr;
}

int BrowserContextImpl::NewPage(vennic::WindowHandle parent, const std::wstring &url, bool flag)
{
    const int id = d->m_host->NewPage(parent, url, vennic::BrowserSettings(), flag);
    if (id != -1 && ebank_ui::IsDownloadPageUrl(url))
        d->addDownloadPage(id);
    return id;
}

void BrowserContextImpl::DelPage(int id)
{
    if (ebank_ui::IsDownloadPageUrl(d->m_host->GetFinalURL(id)))
        d->delDownloadPage(id);
    d->m_host->DelPage(id);
}

void BrowserContextImpl::ShowPage(int id, int x, int y, int width, int height)
{
    d->m_host->ShowPage(id, x, y, width, height);
}

void BrowserContextImpl::HidePage(int id)
{
    d->m_host->HidePage(id);
}

void BrowserContextImpl::LoadURL(int id, const std::wstring &url)
{
    d->m_host->LoadURL(id, url);
}

void BrowserContextImpl::GoBack(int id)
{
    d->m_host->GoBack(id);
}

void BrowserContextImpl::GoForward(int id)
{
    d->m_host->GoForward(id);
}

void BrowserContextImpl::ReLoad(int id)
{
    // The error page stands in for the address that failed: that is what a reload tries again.
    vennic::RefPtr<vennic::Browser> browser = d->m_host->GetBrowser(id);
    vennic::RefPtr<vennic::Frame> frame = browser ? browser->GetMainFrame() : nullptr;
    if (frame && ebank_ui::IsSamePage(frame->GetURL().toStdWString(), g_errorPageUrl)) {
        frame->ExecuteJavaScript(QString::fromStdWString(ebank_ui::RetryFailedAddressScript()),
                                 QString::fromStdWString(g_errorPageUrl), 0);
        return;
    }
    d->m_host->ReLoad(id);
}

void BrowserContextImpl::InvalidateView(int id, int x, int y, int width, int height)
{
    d->m_host->Invalidate(id, x, y, width, height);
}

void BrowserContextImpl::UpdateZoom(int id, int step)
{
    d->m_host->UpdateZoom(id, step);
}

void BrowserContextImpl::PrintPage(int id)
{
    vennic::RefPtr<vennic::Browser> browser = d->m_host->GetBrowser(id);
    if (!browser)
        return;
    if (vennic::RefPtr<vennic::Frame> frame = browser->GetMainFrame())
        frame->ExecuteJavaScript(QStringLiteral("window.print();"), QString(), 0);
}

void BrowserContextImpl::ClearCache(int flag, std::function<void()> done)
{
    d->m_host->ClearCache(flag, std::move(done));
}
