// The dialog window's own page command, "dragWindow".
#include "apps/ebank/ebank_ui/dialogwindow/dialogviewimpl.h"

bool DialogViewImpl::OnWindowCommand(const std::string &name, const QList<QVariant> &args, bool sync,
                                     std::wstring &result)
{
    (void)sync;
    (void)result;
    if (name != "dragWindow")
        return false;
    // The window's own command answers nothing, so the page's call stays pending.
    m_pageDrag.Run(args);
    return true;
}
