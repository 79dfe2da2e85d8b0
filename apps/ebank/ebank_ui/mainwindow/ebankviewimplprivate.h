#pragma once

#include "vennic/client/browser.h"
#include "vennic/client/engine_types.h"

#include <QPointer>
#include <QWidget>

class BrowserContext;
class UpdatePkgDownloadWindow;
class UpdateTips;
class VersionDisabled;

// The main window's state that the engine and the context see: the page host, the page
// and the context. Kept apart so the window's header carries no engine detail beyond the
// interface it implements.
class EBankViewImplPrivate
{
public:
    // The widget that hosts the window's page; it is the window's container handle.
    QPointer<QWidget> m_hostWindow;
    // The window's current page; empty until the engine reports one.
    vennic::RefPtr<vennic::Browser> m_browser;
    // The application context; not owned.
    BrowserContext *m_context = nullptr;
    // The update windows last opened; earlier ones stay open until they close themselves.
    QPointer<UpdateTips> m_updateTips;
    QPointer<VersionDisabled> m_versionDisabled;
    QPointer<UpdatePkgDownloadWindow> m_updatePkgDownloadWindow;
};
