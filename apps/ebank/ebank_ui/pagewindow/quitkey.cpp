#include "apps/ebank/ebank_ui/pagewindow/quitkey.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QPointer>

namespace ebank_ui {

QAction *QuitKey()
{
    static QPointer<QAction> key;
    if (!key) {
        key = new QAction(QCoreApplication::instance());
        key->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_Q));
        key->setShortcutContext(Qt::ApplicationShortcut);
    }
    return key;
}

}  // namespace ebank_ui
