#include "apps/ebank/ebank_ui/context/routingrules.h"

#include <QJsonArray>
#include <QJsonDocument>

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

std::wstring FailedAddressScript(const QString &failedUrl)
{
    // The address comes from the page that failed: JSON's escaping keeps it one string.
    const QByteArray array = QJsonDocument(QJsonArray{failedUrl}).toJson(QJsonDocument::Compact);
    const QString literal = QString::fromUtf8(array.mid(1, array.size() - 2));
    const QString script =
        QStringLiteral("if (window.vue && typeof vue.setFailedUrl === 'function') vue.setFailedUrl(") + literal + QLatin1Char(')');
    return script.toStdWString();
}

std::wstring RetryFailedAddressScript()
{
    return L"if (window.vue && vue.failedUrl) location.replace(vue.failedUrl); else location.reload();";
}

}  // namespace ebank_ui
