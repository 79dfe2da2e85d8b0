#include "apps/ebank/ebank_ui/context/popupgeometry.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

vennic::PopupFeatures asked(int x, int y, int width, int height)
{
    return {x, true, y, true, width, true, height, true};
}

}  // namespace

// A popup gets the size and place its page asked for, kept whole on the screen's free area.
TEST(PopupGeometry, WhatThePageAskedKeptOnTheScreen)
{
    // A free area below a 40-pixel panel, as a desktop has.
    const QRect area(0, 40, 1280, 760);
    vennic::PopupFeatures sizeOnly = asked(0, 0, 520, 360);
    sizeOnly.xSet = sizeOnly.ySet = false;
    struct Case {
        const char *name;
        vennic::PopupFeatures features;
        QRect expected;
    };
    const Case cases[] = {
        {"as asked", asked(100, 80, 520, 360), QRect(100, 80, 520, 360)},
        {"past the right and bottom edges", asked(1000, 700, 520, 360), QRect(760, 440, 520, 360)},
        {"above and left of the area", asked(-300, 0, 520, 360), QRect(0, 40, 520, 360)},
        {"larger than the area", asked(50, 50, 4000, 3000), QRect(0, 40, 1280, 760)},
        {"no place asked: centred", sizeOnly, QRect(380, 240, 520, 360)},
        {"far outside int's middle", asked(INT_MAX - 10, INT_MIN + 10, 520, 360), QRect(760, 40, 520, 360)},
    };
    for (const Case &c : cases) {
        const PopupViewInfo info = ebank_ui::PopupWindowGeometry(c.features, area);
        EXPECT_EQ(QRect(info.x, info.y, info.width, info.height), c.expected) << c.name;
        EXPECT_TRUE(info.url.empty()) << c.name;
    }
}

// Without an asked size the window keeps its own default size and place.
TEST(PopupGeometry, NoSizeAskedLeavesTheWindowsDefault)
{
    const QRect area(0, 0, 1280, 800);
    vennic::PopupFeatures placeOnly = asked(10, 10, 520, 360);
    placeOnly.widthSet = placeOnly.heightSet = false;
    for (const vennic::PopupFeatures &features : {vennic::PopupFeatures(), placeOnly, asked(10, 10, 0, 360)}) {
        const PopupViewInfo info = ebank_ui::PopupWindowGeometry(features, area);
        EXPECT_EQ(QRect(info.x, info.y, info.width, info.height), QRect(0, 0, 0, 0));
    }
}
