#include "vennic/browser/zoom_level.h"

#include <gtest/gtest.h>

namespace vennic {
namespace {

double stepTimes(double level, int step, int times)
{
    for (int i = 0; i < times; ++i)
        level = NextZoomLevel(level, step);
    return level;
}

TEST(ZoomLevel, SixteenStepsReachTheBoundAndTheSeventeenthStays)
{
    EXPECT_DOUBLE_EQ(stepTimes(0.0, 1, 16), 8.0);
    EXPECT_DOUBLE_EQ(stepTimes(0.0, 1, 17), 8.0);
    EXPECT_DOUBLE_EQ(stepTimes(0.0, -1, 16), -8.0);
    EXPECT_DOUBLE_EQ(stepTimes(0.0, -1, 17), -8.0);
}

TEST(ZoomLevel, OnlyTheSignOfTheStepCounts)
{
    EXPECT_DOUBLE_EQ(NextZoomLevel(1.0, 5), 1.5);
    EXPECT_DOUBLE_EQ(NextZoomLevel(1.0, 1), 1.5);
    EXPECT_DOUBLE_EQ(NextZoomLevel(1.0, -7), 0.5);
}

TEST(ZoomLevel, StepZeroResetsFromAnyLevel)
{
    for (double level : {-8.0, -0.5, 0.0, 3.25, 8.25})
        EXPECT_DOUBLE_EQ(NextZoomLevel(level, 0), 0.0) << level;
}

TEST(ZoomLevel, ALevelJustShortOfTheBoundEndsPastItAndStays)
{
    EXPECT_DOUBLE_EQ(NextZoomLevel(7.75, 1), 8.25);
    EXPECT_DOUBLE_EQ(stepTimes(7.75, 1, 5), 8.25);
    EXPECT_DOUBLE_EQ(stepTimes(-7.75, -1, 5), -8.25);
    // Stepping back from past the bound works normally.
    EXPECT_DOUBLE_EQ(NextZoomLevel(8.25, -1), 7.75);
}

}  // namespace
}  // namespace vennic
