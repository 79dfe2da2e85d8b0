#pragma once

#include <QString>

#include <string>

namespace ebank_ui {

// Which window holds a popup's page.
enum class PopupWindow {
    NewDialog,        // a new dialog window
    NewBrowser,       // the tabbed browser window, created now because there is none
    ExistingBrowser,  // the tabbed browser window that exists already
};

// New popups (5) and new windows (6) get a dialog window of their own; every other
// disposition becomes a tab of the one browser window.
PopupWindow ChoosePopupWindow(int disposition, bool browserWindowExists);

// The script that hands the last load error's code to the error page,
// "vue.setErrorCode(" + code + ")"; code is signed decimal text, possibly empty.
std::wstring ErrorCodeScript(const std::string &errorCode);
// The script that hands the address whose load failed to the error page, so that it can offer
// to try it again; the address is a JavaScript string literal, whatever it holds.
std::wstring FailedAddressScript(const QString &failedUrl);
// The script that has the error page try its failed address again, in its own place, as its
// retry button does; without such an address it reloads.
std::wstring RetryFailedAddressScript();

}  // namespace ebank_ui
