/*
 * Turns the place and size a page asks for into a window rectangle inside a screen's free area.
 * The overload without an area picks the screen and hands its free area to the other one, which
 * cuts the size first and then places each axis by itself.
 */
#include "apps/ebank/ebank_ui/context/popupgeometry.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <climits>

namespace ebank_ui {

namespace {

// start, or centred when not set, moved so that length fits between low and low + room.
int keptInside(bool set, int start, int length, int low, int room)
{
    if (!set)
        start = low + (room - length) / 2;
    // The lower edge is applied last and would win if length exceeded room. Start 1000, length
    // 520, low 0 and room 1280 give min(1000, 760) = 760.
    return std::max(low, std::min(start, low + room - length));
}

}  // namespace

PopupViewInfo PopupWindowGeometry(const vennic::PopupFeatures &features, const QRect &available)
{
    PopupViewInfo info;
    // With no screen at all the other overload passes an empty QRect, which also ends here.
    if (!features.widthSet || !features.heightSet || features.width <= 0 || features.height <= 0
        || available.isEmpty())
        return info;
    info.width = std::min(features.width, available.width());
    info.height = std::min(features.height, available.height());
    info.x = keptInside(features.xSet, features.x, info.width, available.x(), available.width());
    info.y = keptInside(features.ySet, features.y, info.height, available.y(), available.height());
    return info;
}

PopupViewInfo PopupWindowGeometry(const vennic::PopupFeatures &features)
{
    // The page's numbers may lie anywhere in int's range.
    const auto halfway = [](int start, int length) {
        // Added in 64 bits, since INT_MAX - 10 plus 260 would overflow an int.
        const qint64 middle = qint64(start) + length / 2;
        return int(std::max<qint64>(INT_MIN, std::min<qint64>(INT_MAX, middle)));
    };
    const QPoint middle(halfway(features.x, features.width), halfway(features.y, features.height));
    // One coordinate alone can't name a screen, so both must be set.
    QScreen *screen = features.xSet && features.ySet ? QGuiApplication::screenAt(middle) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return PopupWindowGeometry(features, screen ? screen->availableGeometry() : QRect());
}

}  // namespace ebank_ui
