#pragma once

#include <QList>
#include <QSize>
#include <QString>

class QPushButton;
class QWidget;

// What the two button strips (titleform, operateForm) share.
namespace ebank_ui {

// A flat button of fixed size whose face is the picture, on white.
QPushButton *makeStripButton(QWidget *strip, const QString &objectName, const QSize &size,
                             const QString &picture);
// Lays the buttons out left to right without spacing or margins, followed by a stretch.
void layOutStrip(QWidget *strip, const QList<QPushButton *> &buttons);
// Paints the strip's style background and masks it to a rectangle with 20-pixel round corners.
void paintRoundedStrip(QWidget *strip);

}  // namespace ebank_ui
