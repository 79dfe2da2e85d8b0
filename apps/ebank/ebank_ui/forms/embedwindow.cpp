#include "apps/ebank/ebank_ui/forms/embedwindow.h"

#include <QBackingStore>
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QPainter>
#include <QRegion>

#include <iostream>

EmbedWindow::EmbedWindow(QWindow *parent) : QWindow(parent), m_backingStore(new QBackingStore(this))
{
    setOpacity(0.5);
}

EmbedWindow::~EmbedWindow()
{
    std::cout << "EmbedWindow::~EmbedWindow" << std::endl;
    delete m_backingStore;
}

bool EmbedWindow::event(QEvent *event)
{
    if (event->type() == QEvent::Expose || event->type() == QEvent::Resize)
        draw();
    return QWindow::event(event);
}

void EmbedWindow::draw()
{
    // Nothing to show while the window is hidden or not yet on screen.
    if (!isExposed())
        return;
    const QSize size = geometry().size();
    const QRect area(0, 0, size.width(), size.height());
    m_backingStore->resize(size);
    m_backingStore->beginPaint(QRegion(area));
    {
        QPainter painter(m_backingStore->paintDevice());
        painter.fillRect(area, Qt::white);
        painter.setPen(QColor(176, 190, 197, 255));
        QFont font(QStringLiteral("黑体"));
        font.setPointSize(36);
        painter.setFont(font);
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("即将为您打开网银客户端主页..."));
    }
    m_backingStore->endPaint();
    m_backingStore->flush(QRegion(area));
}
