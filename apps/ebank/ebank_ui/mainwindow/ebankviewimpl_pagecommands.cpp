// The main window's own page commands.
#include "apps/ebank/ebank_ui/mainwindow/ebankviewimpl.h"

#include "apps/ebank/ebank_ui/receivedsyncmsg/pageaddress.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/replyarray.h"
#include "apps/ebank/services/config/buildsettings.h"

#include <QDebug>
#include <QScreen>

#include <climits>

namespace {

// The smallest size a page may give the window: still seen, and large enough to drag back.
constexpr QSize kSmallestPageSize(200, 100);

// The page's size for the window, its frame held within what its screen can show: Qt would
// take 0 (what a text argument reads as) or up to 16777215 pixels, leaving a window the user
// cannot see or whose edges lie beyond the screen.
QSize pageWindowSize(const QWidget &window, const QVariant &width, const QVariant &height)
{
    // Read as a number first: an integer conversion of a number beyond int's range gives any value.
    const auto pixels = [](const QVariant &value) {
        return int(qBound(double(INT_MIN), value.toDouble(), double(INT_MAX)));
    };
    QSize size = QSize(pixels(width), pixels(height)).expandedTo(kSmallestPageSize);
    if (const QScreen *screen = window.screen()) {
        const QSize frame = window.frameGeometry().size() - window.size();
        size = size.boundedTo(screen->availableGeometry().size() - frame);
    }
    return size;
}

void missingArguments(const char *what, const QList<QVariant> &args)
{
    qDebug() << "ClientWindow::on_browser_receivedSyncMsg: error:" << what << args;
}

std::wstring homePage()
{
    return BuildSettings::instance().pageHomeZip().toStdWString();
}

// Loads the page's address when the window may show it.
void loadFromPage(EBankViewImpl &window, const char *command, const QString &address)
{
    if (ebank_ui::PageMayOpenAddress(command, address))
        window.LoadUrl(address.toStdWString());
}

}  // namespace

bool EBankViewImpl::OnWindowCommand(const std::string &name, const QList<QVariant> &args, bool sync,
                                    std::wstring &result)
{
    // The window's own commands answer nothing, so the page's call of one stays pending.
    if (name == "pageInited") {
        show();
    } else if (name == "showMinimized") {
        showMinimized();
    } else if (name == "showMaximized") {
        // Accepted; the window keeps its state.
    } else if (name == "getBaseWndbIsMax") {
        if (sync)
            result = ebank_ui::ReplyArrayText({!m_isNormal});
    } else if (name == "showFullScreen") {
        showFullScreen();
    } else if (name == "showNormal") {
        // Accepted; the window keeps its state.
    } else if (name == "resizeWindow") {
        if (args.size() < 2)
            missingArguments("resizeWindow need 2 arguments", args);
        else
            resize(pageWindowSize(*this, args[0], args[1]));
    } else if (name == "showMainPage") {
        if (args.isEmpty())
            LoadUrl(homePage());
        else
            loadFromPage(*this, "showMainPage", args[0].toString());
        emit showMaxWindow();
    } else if (name == "dragWindow") {
        m_pageDrag.Run(args);
    } else if (name == "loadUrl") {
        if (args.isEmpty())
            missingArguments("loadUrl need 1 arguments", args);
        else
            loadFromPage(*this, "loadUrl", args[0].toString());
    } else if (name == "backToLogin") {
        LoadUrl(homePage());
    } else if (name == "checkBankEnv") {
        checkBankEnvPopWnd();
    } else {
        return false;
    }
    return true;
}
