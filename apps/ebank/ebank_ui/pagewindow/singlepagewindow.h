#pragma once

#include "apps/ebank/ebank_ui/pagewindow/pagewindow.h"

class SinglePageHost;

// A window that shows one page (the main and the dialog windows): its page host is its
// container handle, loads go to its page, the page the engine reports becomes its page, and
// the window goes once that page has closed. Main thread only.
class SinglePageWindow : public PageWindow
{
public:
    // window is the window itself.
    explicit SinglePageWindow(QWidget *window);

    // The widget that hosts the window's page.
    vennic::WindowHandle GetContanierHandle() override;
    // Navigates the window's page; without a page, asks the context for one on url on the
    // next turn of the event loop.
    void LoadUrl(std::wstring url) override;
    // The reported page, or a popup placed in this window, becomes the window's page and fills
    // the page host; an earlier page keeps running but no longer closes the window.
    void OnBrowserCreated(vennic::RefPtr<vennic::Browser> browser) override;
    void OnPopupCreated(vennic::RefPtr<vennic::Browser> browser) override;
    // When the window's own page has closed, the context destroys the window 10 ms later.
    void OnBrowserClosed(vennic::RefPtr<vennic::Browser> browser) override;
    // The window fills the screen, or is shown normal again, as its page asks.
    void OnSetFullscreen(vennic::RefPtr<vennic::Browser> browser, bool fullscreen) override;

protected:
    // The window's page host.
    virtual SinglePageHost &pageHost() = 0;

private:
    QWidget *m_window;
};
