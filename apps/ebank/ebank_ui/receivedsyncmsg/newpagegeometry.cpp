/*
 * Sizes the window from the screen's width, then centres it: a 1920x1080 screen at 0,0 gives
 * 768x960 at 576,60.
 */
#include "apps/ebank/ebank_ui/receivedsyncmsg/newpagegeometry.h"

namespace ebank_ui {

QRect NewPageGeometry(const QRect &screen)
{
    const int width = static_cast<int>(0.4 * screen.width());
    int height = static_cast<int>(0.5 * screen.width());
    if (height > screen.height())
        height = screen.height();
    const int x = screen.width() / 2 - width / 2;
    const int y = screen.height() / 2 - height / 2;
    // Adding the screen's origin keeps the window on that monitor.
    return QRect(screen.x() + x, screen.y() + y, width, height);
}

}  // namespace ebank_ui
