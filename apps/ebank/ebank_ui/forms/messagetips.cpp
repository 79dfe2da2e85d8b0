#include "apps/ebank/ebank_ui/forms/messagetips.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QTimer>

MessageTips::MessageTips(QString text, QWidget *parent)
    : QWidget(parent), m_layout(new QHBoxLayout(this)), m_label(new QLabel(this))
{
    // WindowTransparentForInput lets clicks reach the window below on X11 and Wayland, where
    // the widget attribute alone only makes Qt drop them.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                   | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_DeleteOnClose);

    m_text = std::move(text);
    m_layout->addWidget(m_label);
    InitLayout();
}

MessageTips::~MessageTips() = default;

void MessageTips::InitLayout()
{
    setWindowOpacity(m_opacityValue);

    m_font = std::make_unique<QFont>(QStringLiteral("微软雅黑"), m_textSize, QFont::Bold, false);
    m_label->setFont(*m_font);
    m_label->setText(m_text);
    m_label->setAlignment(Qt::AlignCenter);

    QPalette palette = m_label->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::WindowText, QBrush(m_textColor));
    m_label->setPalette(palette);

    if (!m_fadeTimer) {
        m_fadeTimer = new QTimer(this);
        m_fadeTimer->setTimerType(Qt::PreciseTimer);
        connect(m_fadeTimer, &QTimer::timeout, this, &MessageTips::fadeStep);
        m_showTimer = new QTimer(this);
        m_showTimer->setSingleShot(true);
        connect(m_showTimer, &QTimer::timeout, this, [this] { m_fadeTimer->start(m_closeTime); });
    }
    m_fadeTimer->stop();
    m_showTimer->setTimerType(m_showTime >= 2000 ? Qt::CoarseTimer : Qt::PreciseTimer);
    m_showTimer->start(m_showTime);

    const QRect desktop = QApplication::desktop()->geometry();
    move((desktop.width() - width()) / 2, (desktop.height() - height()) / 2);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MessageTips::fadeStep()
{
    if (m_opacityValue <= 0) {
        m_fadeTimer->stop();
        close();
        return;
    }
    m_opacityValue -= m_closeSpeed;
    setWindowOpacity(m_opacityValue);
}

void MessageTips::setShowTime(int msec)
{
    m_showTime = msec;
    InitLayout();
}

void MessageTips::setFrameSize(int pixels)
{
    m_frameSize = pixels;
}

void MessageTips::setFrameColor(const QColor &color)
{
    m_frameColor = color;
}

void MessageTips::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
}

void MessageTips::setTextColor(const QColor &color)
{
    m_textColor = color;
    InitLayout();
}

void MessageTips::setTextSize(int pointSize)
{
    m_textSize = pointSize;
    InitLayout();
}

void MessageTips::setOpacityValue(double opacity)
{
    m_opacityValue = opacity;
    InitLayout();
}

void MessageTips::setCloseTimeSpeed(int msec, double step)
{
    m_closeTime = msec;
    if (step > 0 && step <= 1)
        m_closeSpeed = step;
    InitLayout();
}

void MessageTips::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setBrush(QBrush(m_backgroundColor, Qt::SolidPattern));
    painter.setPen(QPen(QBrush(m_frameColor), m_frameSize, Qt::SolidLine, Qt::SquareCap,
                        Qt::BevelJoin));
    painter.drawRoundedRect(QRect(0, 0, width(), height()), 15, 15, Qt::AbsoluteSize);
}
