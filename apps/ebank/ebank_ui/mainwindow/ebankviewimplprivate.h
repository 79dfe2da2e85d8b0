#pragma once

#include "apps/ebank/ebank_ui/pagewindow/singlepagestate.h"

#include <QPointer>
#include <QWidget>

class UpdatePkgDownloadWindow;
class UpdateTips;
class VersionDisabled;

// The main window's page and context, and the update windows it opened.
class EBankViewImplPrivate : public SinglePageState
{
public:
    using SinglePageState::SinglePageState;

    // The update windows last opened; earlier ones stay open until they close themselves.
    QPointer<UpdateTips> m_updateTips;
    QPointer<VersionDisabled> m_versionDisabled;
    QPointer<UpdatePkgDownloadWindow> m_updatePkgDownloadWindow;
    // The quit question is up (it is asked once at a time).
    bool m_askingToQuit = false;
    // The user chose to quit and the cache is being cleared: a close or quit request meanwhile
    // starts nothing.
    bool m_quitting = false;
    // The window hidden for the quit question, shown again when the user stays.
    QPointer<QWidget> m_backWhenStaying;
};
