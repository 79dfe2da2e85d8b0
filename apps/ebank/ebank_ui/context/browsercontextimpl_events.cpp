// The application context: engine events of the pages, passed to the window each page
// belongs to.
#include "apps/ebank/ebank_ui/context/browsercontextimpl.h"

#include "apps/ebank/ebank_ui/context/browsercontextimplprivate.h"
#include "apps/ebank/ebank_ui/context/builtinpages.h"
#include "apps/ebank/ebank_ui/context/popupgeometry.h"
#include "apps/ebank/ebank_ui/context/routingrules.h"

#include <iostream>

namespace {

constexpr int kFindKey = 70;
constexpr int kEscapeKey = 27;

}  // namespace

void BrowserContextImpl::recordPage(const vennic::RefPtr<vennic::Browser> &browser, bool popup)
{
    if (!browser)
        return;
    // A page belongs to the window whose container it was created in. Focus may move
    // between the request for a page and its creation, so the current window is only the
    // fallback for a page that lies in no registered window.
    BrowserView *owner = d->hostWindowOf(browser);
    if (!owner)
        owner = d->m_currentView;
    if (!owner)
        return;
    const int id = browser->GetIdentifier();
    if (d->m_browsers.find(id) == d->m_browsers.end()) {
        std::unique_ptr<BrowserRecord> record(new BrowserRecord);
        record->browserId = id;
        record->containerHandle = owner->GetContanierHandle();
        record->view = owner;
        d->m_browsers.emplace(id, std::move(record));
    }
    if (popup)
        owner->OnPopupCreated(browser);
    else
        owner->OnBrowserCreated(browser);
}

void BrowserContextImpl::OnBrowserCreated(vennic::RefPtr<vennic::Browser> browser)
{
    recordPage(browser, false);
}

void BrowserContextImpl::OnPopupCreated(vennic::RefPtr<vennic::Browser> browser)
{
    recordPage(browser, true);
}

void BrowserContextImpl::OnBrowserClosing(vennic::RefPtr<vennic::Browser> browser)
{
    if (BrowserView *view = GetViewByBrowser(browser))
        view->OnBrowserClosing(browser);
}

void BrowserContextImpl::OnBrowserClosed(vennic::RefPtr<vennic::Browser> browser)
{
    if (BrowserView *view = GetViewByBrowser(browser))
        view->OnBrowserClosed(browser);
    if (browser) {
        d->m_browsers.erase(browser->GetIdentifier());
        d->m_loadFailures.erase(browser->GetIdentifier());
    }
}

void BrowserContextImpl::OnLoadStart(vennic::RefPtr<vennic::Browser>, vennic::RefPtr<vennic::Frame>,
                                     vennic::TransitionType)
{
}

void BrowserContextImpl::OnLoadEnd(vennic::RefPtr<vennic::Browser> browser, vennic::RefPtr<vennic::Frame> frame, int)
{
    if (!frame)
        return;
    const std::wstring url = frame->GetURL().toStdWString();
    if (browser && ebank_ui::IsDownloadPageUrl(url))
        d->syncDownloadInfo(browser->GetIdentifier());
    if (!g_errorPageUrl.empty() && url == g_errorPageUrl) {
        // Each page's error page stands for that page's own failure, also when another window
        // or tab failed meanwhile.
        const auto failure =
            browser ? d->m_loadFailures.find(browser->GetIdentifier()) : d->m_loadFailures.end();
        const BrowserContextImplPrivate::LoadFailure shown =
            failure != d->m_loadFailures.end() ? failure->second : BrowserContextImplPrivate::LoadFailure();
        frame->ExecuteJavaScript(QString::fromStdWString(ebank_ui::ErrorCodeScript(shown.errorCode)),
                                 QString::fromStdWString(g_errorPageUrl), 0);
        frame->ExecuteJavaScript(QString::fromStdWString(ebank_ui::FailedAddressScript(shown.failedUrl)),
                                 QString::fromStdWString(g_errorPageUrl), 0);
    }
}

void BrowserContextImpl::OnSetAddress(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url)
{
    if (browser && ebank_ui::IsDownloadPageUrl(url))
        d->syncDownloadInfo(browser->GetIdentifier());
    if (BrowserView *view = GetViewByBrowser(browser))
        view->OnSetAddress(browser, url);
}

void BrowserContextImpl::OnSetTitle(vennic::RefPtr<vennic::Browser> browser, const std::wstring &title)
{
    if (BrowserView *view = GetViewByBrowser(browser))
        view->OnSetTitle(browser, title);
}

void BrowserContextImpl::OnSetFavicon(vennic::RefPtr<vennic::Browser> browser, vennic::RefPtr<vennic::Image> image,
                                      const QString &iconUrl)
{
    if (BrowserView *view = GetViewByBrowser(browser))
        view->OnSetFavicon(browser, image, iconUrl);
}

void BrowserContextImpl::OnSetFullscreen(vennic::RefPtr<vennic::Browser> browser, bool fullscreen)
{
    if (BrowserView *view = GetViewByBrowser(browser))
        view->OnSetFullscreen(browser, fullscreen);
}

void BrowserContextImpl::OnConsoleMessage(vennic::RefPtr<vennic::Browser>, vennic::LogSeverity, const QString &,
                                          const QString &, int)
{
}

void BrowserContextImpl::OnLoadError(vennic::RefPtr<vennic::Frame> frame, int errorCode, const QString &,
                                     const QString &failedUrl)
{
    // The failing page itself shows the error page, in its own window and tab, not in whichever
    // window happens to be current; and in the place of the address that failed, as a browser
    // does, so that going back leaves it for the page before instead of failing again.
    vennic::RefPtr<vennic::Browser> browser = frame ? frame->GetBrowser() : nullptr;
    if (!browser || !GetViewByBrowser(browser))
        return;
    d->m_loadFailures[browser->GetIdentifier()] = {std::to_string(errorCode), failedUrl};
    // The error page itself failing would load it again and again.
    if (g_errorPageUrl.empty() || ebank_ui::IsSamePage(failedUrl.toStdWString(), g_errorPageUrl))
        return;
    frame->ReplaceErrorPage(QString::fromStdWString(g_errorPageUrl));
}

void BrowserContextImpl::OnSetLoadingState(vennic::RefPtr<vennic::Browser>, bool, bool, bool)
{
}

void BrowserContextImpl::OnSetDraggableRegions(vennic::RefPtr<vennic::Browser>,
                                               const std::vector<vennic::DraggableRegion> &)
{
}

void BrowserContextImpl::OnNewPage(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url)
{
    if (BrowserView *view = d->view(GetBrowserViewHandle()))
        view->OnNewPage(browser, url);
}

bool BrowserContextImpl::OnNavigateBlocked(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url,
                                           const std::string &postBody, const std::string &contentType)
{
    // The block stands whatever the window answers.
    if (BrowserView *view = GetViewByBrowser(browser))
        view->OnNavigateBlocked(browser, url, postBody, contentType);
    return true;
}

bool BrowserContextImpl::OnNewPageBlocked(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url)
{
    if (BrowserView *view = GetViewByBrowser(browser))
        view->OnNewPageBlocked(browser, url);
    return true;
}

vennic::WindowHandle BrowserContextImpl::OnBeforPopup(vennic::RefPtr<vennic::Browser>, const QString &,
                                                      const QString &, vennic::WindowOpenDisposition disposition,
                                                      const vennic::PopupFeatures &features)
{
    std::cout << "cef_window_open_disposition_t:" << static_cast<int>(disposition) << std::endl;

    vennic::WindowHandle handle = nullptr;
    switch (ebank_ui::ChoosePopupWindow(disposition, d->m_browserView != nullptr)) {
    case ebank_ui::PopupWindow::NewDialog: {
        // The dialog window takes the size and place its page asked for, on the screen; without
        // an asked size, its own default.
        PopupViewInfo info = ebank_ui::PopupWindowGeometry(features);
        handle = info.width > 0 ? AddNewDialogView(info) : AddNewDialogView(std::wstring());
        break;
    }
    case ebank_ui::PopupWindow::NewBrowser: {
        if (d->m_mainView)
            d->m_mainView->hideWindow();
        const vennic::WindowHandle browserHandle = AddNewBrowserView(std::wstring());
        // Linked once per browser window, when it is created, so the main window's back,
        // reload and home actions reach it once.
        if (d->m_mainView && d->m_browserView) {
            d->m_mainView->connectEbankWithBrowser(browserHandle);
            d->m_browserView->connectEbankWithBrowser(d->m_mainView->GetContanierHandle());
        }
    }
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

void BrowserContextImpl::OnKeyboardEmitted(vennic::RefPtr<vennic::Browser> browser, int keyCode)
{
    // The find key searches the page it was pressed in: the current window may be a dialog
    // that has closed since, or none. The engine keeps Escape from every page; the page's own
    // window may close on it.
    if (keyCode != kFindKey && keyCode != kEscapeKey)
        return;
    if (BrowserView *view = GetViewByBrowser(browser))
        view->OnKeyboardEmitted(browser, keyCode);
}

bool BrowserContextImpl::OnBeforeResourceLoad(vennic::RefPtr<vennic::Browser>, vennic::RefPtr<vennic::Frame>,
                                              vennic::HeaderMap &, vennic::RefPtr<vennic::PostData>)
{
    return false;
}

bool BrowserContextImpl::OnResourceResponse(vennic::RefPtr<vennic::Browser>, vennic::RefPtr<vennic::Frame>,
                                            vennic::RefPtr<vennic::Request>, vennic::RefPtr<vennic::Response>,
                                            std::vector<uint8_t> &)
{
    return false;
}

int BrowserContextImpl::OnSelectClientCertificate(vennic::RefPtr<vennic::Browser> browser, bool isProxy,
                                                  const QString &host, int port,
                                                  const vennic::X509CertificateList &certificates)
{
    BrowserView *view = GetViewByBrowser(browser);
    return view ? view->OnSelectClientCertificate(browser, isProxy, host, port, certificates) : -1;
}

bool BrowserContextImpl::OnJSDialog(vennic::RefPtr<vennic::Browser> browser, const QString &originUrl,
                                    vennic::JSDialogType dialogType, const QString &messageText,
                                    const QString &defaultPromptText, vennic::RefPtr<vennic::JSDialogCallback> callback,
                                    bool &suppressMessage)
{
    BrowserView *view = GetViewByBrowser(browser);
    return view && view->OnJSDialog(browser, originUrl, dialogType, messageText, defaultPromptText, callback,
                                    suppressMessage);
}

bool BrowserContextImpl::OnFileDialog(vennic::RefPtr<vennic::Browser> browser, vennic::FileDialogMode mode,
                                      const QString &title, const QString &defaultFilePath,
                                      const std::vector<QString> &acceptFilters, int selectedAcceptFilter,
                                      vennic::RefPtr<vennic::FileDialogCallback> callback)
{
    BrowserView *view = GetViewByBrowser(browser);
    return view && view->OnFileDialog(browser, mode, title, defaultFilePath, acceptFilters, selectedAcceptFilter,
                                      callback);
}
