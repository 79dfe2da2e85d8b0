#include "apps/ebank/ebank_ui/pagewindow/windowdrag.h"

#include <QCursor>
#include <QDebug>
#include <QMouseEvent>
#include <QWidget>

namespace {

// Modes of the page's "dragWindow".
constexpr int kDragStart = 0;
constexpr int kDragStop = 1;
constexpr int kDragMove = 2;

QPoint wholePixels(const QPointF &point)
{
    return QPoint(qRound(point.x()), qRound(point.y()));
}

}  // namespace

PageDrag::PageDrag(QWidget *window) : m_window(window) {}

void PageDrag::Run(const QList<QVariant> &args)
{
    if (args.isEmpty())
        qDebug() << "ClientWindow::on_browser_receivedSyncMsg: error: dragWindow need 1 arguments" << args;
    else
        Step(args[0].toInt());
}

void PageDrag::Step(int mode)
{
    switch (mode) {
    case kDragStart:
        if (!m_dragging) {
            m_dragging = true;
            m_lastCursorPos = QCursor::pos();
        }
        break;
    case kDragStop:
        m_dragging = false;
        break;
    case kDragMove:
        if (m_dragging) {
            const QPoint cursor = QCursor::pos();
            m_window->move(m_window->x() + cursor.x() - m_lastCursorPos.x(),
                           m_window->y() + cursor.y() - m_lastCursorPos.y());
            // Read again after the move: each step is relative to the previous one.
            m_lastCursorPos = QCursor::pos();
        }
        break;
    default:
        break;
    }
}

SurfaceDrag::SurfaceDrag(QWidget *window) : m_window(window)
{
    window->installEventFilter(this);
}

bool SurfaceDrag::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            m_startPos = wholePixels(mouse->screenPos());
            m_windowStartPos = m_window->frameGeometry().topLeft();
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_dragging) {
            const QPoint cursor = wholePixels(static_cast<QMouseEvent *>(event)->screenPos());
            m_window->move(m_windowStartPos + (cursor - m_startPos));
        }
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_dragging = false;
        break;
    default:
        break;
    }
    return false;
}
