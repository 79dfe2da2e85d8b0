// The dialog window's own page command, "dragWindow".
#include "apps/ebank/ebank_ui/dialogwindow/dialogviewimpl.h"


#include <QCursor>
#include <QDebug>

namespace {

// Modes of the page's "dragWindow".
constexpr int kDragStart = 0;
constexpr int kDragStop = 1;
constexpr int kDragMove = 2;

}  // namespace

bool DialogViewImpl::OnWindowCommand(const std::string &name, const QList<QVariant> &args, bool sync,
                                     std::wstring &result)
{
    (void)sync;
    (void)result;
    if (name != "dragWindow")
        return false;
    // The window's own command answers nothing, so the page's call stays pending.
    if (args.isEmpty())
        qDebug() << "ClientWindow::on_browser_receivedSyncMsg: error: dragWindow need 1 arguments" << args;
    else
        dragWindow(args[0].toInt());
    return true;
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
