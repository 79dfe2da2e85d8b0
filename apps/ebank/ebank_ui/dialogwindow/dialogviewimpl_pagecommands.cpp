// The dialog window's page commands: "dragWindow", and every other name handed to the
// window's dispatcher.
#include "apps/ebank/ebank_ui/dialogwindow/dialogviewimpl.h"

#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/replyarray.h"

#include <QCursor>
#include <QDebug>

namespace {

// Modes of the page's "dragWindow".
constexpr int kDragStart = 0;
constexpr int kDragStop = 1;
constexpr int kDragMove = 2;

}  // namespace

void DialogViewImpl::OnProcessMessageReceived(std::string name, std::wstring argsJson, bool sync,
                                              std::wstring &result)
{
    QList<QVariant> args;
    if (!ebank_ui::ParseCommandArguments(argsJson, args))
        return;  // not even "dragWindow" runs

    if (name == "dragWindow") {
        // The window's own command answers nothing, so the page's call stays pending.
        if (args.isEmpty()) {
            qDebug() << "ClientWindow::on_browser_receivedSyncMsg: error: dragWindow need 1 arguments" << args;
            return;
        }
        dragWindow(args[0].toInt());
        return;
    }
    if (m_syncMsg)
        m_syncMsg->OnProcessMessageReceived(name, args, sync, result);
}

void DialogViewImpl::dragWindow(int mode)
{
    switch (mode) {
    case kDragStart:
        if (!m_pageDragging) {
            m_pageDragging = true;
            m_lastCursorPos = QCursor::pos();
        }
        break;
    case kDragStop:
        m_pageDragging = false;
        break;
    case kDragMove:
        if (m_pageDragging) {
            const QPoint cursor = QCursor::pos();
            move(x() + cursor.x() - m_lastCursorPos.x(), y() + cursor.y() - m_lastCursorPos.y());
            // Read again after the move: each step is relative to the previous one.
            m_lastCursorPos = QCursor::pos();
        }
        break;
    default:
        break;
    }
}
