#pragma once

#include "vennic/client/browser.h"
#include "vennic/client/engine_types.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>

class BrowserContext;

// The page of a window that shows one page at a time (the main and the dialog windows):
// the widget that hosts it, which is the window's container handle, and the page the
// engine reported for it. The context places the page's view in the host (ShowPage,
// InvalidateView). Main thread only.
class SinglePageHost
{
public:
    // window owns the host and receives its deferred calls; context is not owned.
    SinglePageHost(QWidget *window, BrowserContext *context);

    // Makes the host widget, a child of parent that grows with it, for the window's layout.
    QWidget *CreateHost(QWidget *parent);
    // The host widget; the window's container handle.
    vennic::WindowHandle Handle() const;

    // The page; empty until the engine reports one and after it has closed.
    const vennic::RefPtr<vennic::Browser> &Page() const;
    // The page's browser id, -1 without a page.
    int PageId() const;
    // Drops the page without closing it.
    void ReleasePage();

    // Navigates the page; without one, asks the context for one on url on the next turn of
    // the event loop (each such load asks for a page of its own), or gives its address to the
    // page CreatePage asked for. The new page arrives through Adopt.
    void Load(const std::wstring &url);
    // Asks for a page without an address, on the next turn of the event loop, unless the window
    // has one or has asked for one already; the last Load before then gives it its address.
    void CreatePage();
    // The page becomes the window's and fills the host; a former page keeps running.
    void Adopt(vennic::RefPtr<vennic::Browser> browser);
    // When browser is the window's page, the context destroys the window 10 ms later.
    void OnClosed(vennic::RefPtr<vennic::Browser> browser);
    // Fits the page to the host once the window's size has changed.
    void Resized();
    // Asks the engine to close the page; nothing without one.
    void ClosePage();
    // Runs script in the page's main frame; nothing without a page.
    void RunScript(const QString &script);

private:
    QSize AreaSize() const;
    void askForPage(const std::wstring &url);

    QWidget *m_window;
    BrowserContext *m_context;
    QPointer<QWidget> m_host;
    vennic::RefPtr<vennic::Browser> m_page;
    bool m_blankPageAsked = false;
    std::wstring m_pendingUrl;
};
