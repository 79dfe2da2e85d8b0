#pragma once

#include "vennic/client/browser.h"
#include "vennic/client/engine_types.h"

#include <QPointer>
#include <QWidget>

class BrowserContext;

// The dialog window's state that the engine and the context see: the page host, the page
// and the context.
class DialogViewImplPrivate
{
public:
    // The widget that hosts the window's page; it is the window's container handle.
    QPointer<QWidget> m_hostWindow;
    // The window's page; empty until the engine reports one and after it has closed.
    vennic::RefPtr<vennic::Browser> m_browser;
    // The application context; not owned.
    BrowserContext *m_context = nullptr;
};
