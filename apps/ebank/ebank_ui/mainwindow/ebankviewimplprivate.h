#pragma once

#include "apps/ebank/ebank_ui/pagewindow/singlepagehost.h"

#include <QPointer>

class BrowserContext;
class UpdatePkgDownloadWindow;
class UpdateTips;
class VersionDisabled;

// The main window's state that the engine and the context see: its page and the context. Kept apart so the window's header carries no engine detail beyond the
// interface it implements.
class EBankViewImplPrivate
{
public:
    EBankViewImplPrivate(QWidget *window, BrowserContext *context) : m_page(window, context), m_context(context) {}

    // The page host; its widget is the window's container handle.
    SinglePageHost m_page;
    // The application context; not owned.
    BrowserContext *m_context = nullptr;
    // The update windows last opened; earlier ones stay open until they close themselves.
    QPointer<UpdateTips> m_updateTips;
    QPointer<VersionDisabled> m_versionDisabled;
    QPointer<UpdatePkgDownloadWindow> m_updatePkgDownloadWindow;
};
