#pragma once

#include <QRect>

namespace ebank_ui {

// Where a page's new dialog window goes on screen (the screen's geometry): 0.4 of the
// screen's width wide and half its width high, centred. A window that would be taller than
// the screen (wider than 2:1 screens) gets the screen's height, so its title bar stays
// reachable.
QRect NewPageGeometry(const QRect &screen);

}  // namespace ebank_ui
