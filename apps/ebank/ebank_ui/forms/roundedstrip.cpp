/*
 * Gives the button strips their common buttons, layout and rounded shape. The caller makes the
 * buttons as children of the strip, lays them out once, and calls the paint helper from its
 * paintEvent.
 */
#include "apps/ebank/ebank_ui/forms/roundedstrip.h"

#include <QBitmap>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>

namespace ebank_ui {

QPushButton *makeStripButton(QWidget *strip, const QString &objectName, const QSize &size,
                             const QString &picture)
{
    auto *button = new QPushButton(strip);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setFixedSize(size);
    // A border-image is stretched over the whole button, unlike an icon, which keeps its own size.
    button->setStyleSheet(
        QStringLiteral("QPushButton{border-image: url(%1);background-color:white;}").arg(picture));
    return button;
}

void layOutStrip(QWidget *strip, const QList<QPushButton *> &buttons)
{
    auto *layout = new QHBoxLayout(strip);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *button : buttons)
        layout->addWidget(button);
    layout->addStretch();
}

void paintRoundedStrip(QWidget *strip)
{
    // A QWidget subclass does not draw its style sheet background by itself, so PE_Widget is drawn
    // explicitly.
    QStyleOption option;
    option.initFrom(strip);
    {
        QPainter painter(strip);
        strip->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, strip);
    }

    QBitmap mask(strip->size());
    // In a mask, white pixels are cut away and black ones stay visible.
    mask.fill(Qt::white);
    QPainter maskPainter(&mask);
    maskPainter.setRenderHint(QPainter::Antialiasing);
    maskPainter.setPen(Qt::NoPen);
    maskPainter.setBrush(QBrush(Qt::black, Qt::SolidPattern));
    maskPainter.drawRoundedRect(mask.rect(), 20, 20);
    // The painter must let go of the bitmap before it is used as a mask.
    maskPainter.end();
    strip->setMask(mask);
}

}  // namespace ebank_ui
