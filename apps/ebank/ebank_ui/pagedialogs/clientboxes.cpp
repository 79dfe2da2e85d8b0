#include "apps/ebank/ebank_ui/pagedialogs/clientboxes.h"

#include <QApplication>
#include <QDialog>

namespace ebank_ui {

bool ClientWindowStaysOnTop(const QWidget *except)
{
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (window != except && window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return true;
    }
    return false;
}

void ShowAboveClient(QDialog *box, std::function<void(int result)> answered)
{
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (answered)
        QObject::connect(box, &QDialog::finished, box, [answered](int result) { answered(result); });
    // A box under a stay-on-top window holds the focus where nobody sees it: it joins that
    // layer, where the window manager stacks the newest window first.
    if (ClientWindowStaysOnTop(box))
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box->show();
    box->raise();
    box->activateWindow();
}

}  // namespace ebank_ui
