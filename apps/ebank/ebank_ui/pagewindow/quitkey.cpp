#include "apps/ebank/ebank_ui/pagewindow/quitkey.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QPointer>

namespace ebank_ui {
namespace {

std::function<void()> &applicationQuit()
{
    static std::function<void()> quit;
    return quit;
}

}  // namespace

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

void SetApplicationQuit(std::function<void()> quit)
{
    applicationQuit() = std::move(quit);
}

void QuitApplication()
{
    if (applicationQuit())
        applicationQuit()();
}

}  // namespace ebank_ui
