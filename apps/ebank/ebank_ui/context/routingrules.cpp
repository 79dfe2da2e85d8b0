#include "apps/ebank/ebank_ui/context/routingrules.h"

namespace ebank_ui {

PopupWindow ChoosePopupWindow(int disposition, bool browserWindowExists)
{
    constexpr int newPopup = 5;
    constexpr int newWindow = 6;
    if (disposition == newPopup || disposition == newWindow)
        return PopupWindow::NewDialog;
    return browserWindowExists ? PopupWindow::ExistingBrowser : PopupWindow::NewBrowser;
}

std::wstring ErrorCodeScript(const std::string &errorCode)
{
    // The code is produced by the context itself from an integer: digits and a sign only.
    return L"vue.setErrorCode(" + std::wstring(errorCode.begin(), errorCode.end()) + L")";
}

}  // namespace ebank_ui
