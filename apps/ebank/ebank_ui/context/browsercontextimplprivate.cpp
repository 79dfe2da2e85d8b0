/*
 * Keeps the context's windows as pairs of handle and owning pointer, searched in order. A window
 * enters through registerView, directly or by way of adoptView, and unregisterView hands its
 * ownership back to the caller, who can pass it to destroyLater. Removal touches neither the raw
 * window pointers nor the page records, so whoever removes a window has to see to those as well,
 * with dropRecordsOf for the records.
 */
#include "apps/ebank/ebank_ui/context/browsercontextimplprivate.h"

#include "vennic/client/browser_host.h"

#include <QDebug>
#include <QTimer>
#include <QWidget>

#include <algorithm>

BrowserView *BrowserContextImplPrivate::view(vennic::WindowHandle handle) const
{
    if (!handle)
        return nullptr;
    for (const auto &entry : m_views) {
        if (entry.first == handle)
            return entry.second.get();
    }
    return nullptr;
}

vennic::WindowHandle BrowserContextImplPrivate::registerView(std::unique_ptr<BrowserView> view)
{
    if (!view)
        return nullptr;
    const vennic::WindowHandle handle = view->GetContanierHandle();
    // The parameter hides the method of the same name, hence this->.
    if (!handle || this->view(handle)) {
        qWarning() << "BrowserContextImpl: a window without a container of its own is not kept";
        return nullptr;
    }
    m_views.emplace_back(handle, std::move(view));
    return handle;
}

vennic::WindowHandle BrowserContextImplPrivate::adoptView(BrowserView *created, const std::wstring &url,
                                                         bool browserWindow)
{
    std::unique_ptr<BrowserView> owned(created);
    // Taken before the move empties owned. It is valid only if a handle comes back, since a
    // refused window is already destroyed.
    BrowserView *view = owned.get();
    const vennic::WindowHandle handle = registerView(std::move(owned));
    if (!handle)
        return nullptr;
    if (browserWindow)
        m_browserView = view;
    // Set before LoadUrl, so that code the load calls back into finds this window registered and
    // current.
    m_currentView = view;
    if (!url.empty())
        view->LoadUrl(url);
    return handle;
}

std::unique_ptr<BrowserView> BrowserContextImplPrivate::unregisterView(vennic::WindowHandle handle)
{
    if (!handle)
        return nullptr;
    auto it = std::find_if(m_views.begin(), m_views.end(), [handle](const auto &entry) { return entry.first == handle; });
    if (it == m_views.end())
        return nullptr;
    // Ownership must leave the entry first, or erase would destroy the window.
    std::unique_ptr<BrowserView> view = std::move(it->second);
    m_views.erase(it);
    return view;
}

BrowserView *BrowserContextImplPrivate::hostWindowOf(const vennic::RefPtr<vennic::Browser> &browser) const
{
    if (!browser)
        return nullptr;
    vennic::RefPtr<vennic::BrowserHost> host = browser->GetHost();
    QWidget *widget = host ? host->GetWindowHandle() : nullptr;
    for (QWidget *ancestor = widget ? widget->parentWidget() : nullptr; ancestor;
         ancestor = ancestor->parentWidget()) {
        if (BrowserView *owner = view(ancestor))
            return owner;
    }
    return nullptr;
}

void BrowserContextImplPrivate::dropRecordsOf(const BrowserView *view)
{
    for (auto it = m_browsers.begin(); it != m_browsers.end();) {
        if (it->second->view == view) {
            // Must precede the next erase, which frees the key that it->first refers to.
            m_loadFailures.erase(it->first);
            it = m_browsers.erase(it);
        } else {
            ++it;
        }
    }
}

void BrowserContextImplPrivate::destroyLater(std::unique_ptr<BrowserView> view)
{
    if (!view)
        return;
    m_closingViews.push_back(std::move(view));
    // With the guard as context object, the call is dropped once the guard is gone, so this is
    // never used too late. If two windows close in one turn, the first call destroys both and the
    // second finds an empty list.
    QTimer::singleShot(0, &m_destroyGuard, [this] {
        // A window's destructor may call back into the context; destroy outside the list.
        std::vector<std::unique_ptr<BrowserView>> closing;
        closing.swap(m_closingViews);
        closing.clear();
    });
}

void BrowserContextImplPrivate::addDownloadPage(int browserId)
{
    m_downloadPageIds.push_back(browserId);
}

void BrowserContextImplPrivate::delDownloadPage(int browserId)
{
    m_downloadPageIds.erase(std::remove(m_downloadPageIds.begin(), m_downloadPageIds.end(), browserId),
                            m_downloadPageIds.end());
}
