#include "apps/ebank/ebank_ui/pagewindow/singlepagewindow.h"

#include "apps/ebank/ebank_ui/pagewindow/singlepagehost.h"

#include <QWidget>

SinglePageWindow::SinglePageWindow(QWidget *window) : PageWindow(window), m_window(window) {}

vennic::WindowHandle SinglePageWindow::GetContanierHandle()
{
    return pageHost().Handle();
}

void SinglePageWindow::LoadUrl(std::wstring url)
{
    pageHost().Load(url);
}

void SinglePageWindow::OnBrowserCreated(vennic::RefPtr<vennic::Browser> browser)
{
    pageHost().Adopt(browser);
}

void SinglePageWindow::OnPopupCreated(vennic::RefPtr<vennic::Browser> browser)
{
    pageHost().Adopt(browser);
}

void SinglePageWindow::OnBrowserClosed(vennic::RefPtr<vennic::Browser> browser)
{
    pageHost().OnClosed(browser);
}

void SinglePageWindow::OnSetFullscreen(vennic::RefPtr<vennic::Browser>, bool fullscreen)
{
    if (fullscreen)
        m_window->showFullScreen();
    else
        m_window->showNormal();
}
