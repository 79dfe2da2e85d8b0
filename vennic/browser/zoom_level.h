#pragma once

namespace vennic {

// Zoom of a page as a level: 0.0 is the normal size, each step is 0.5, and stepping stops
// once the level has reached 8.0 upwards or -8.0 downwards. The page keeps its level; the
// engine gets the matching factor, clamped to what it accepts (BrowserHost::SetZoomLevel).

constexpr double kZoomLevelStep = 0.5;
constexpr double kZoomLevelBound = 8.0;

// The level after one zoom request: step > 0 zooms in, step < 0 zooms out, 0 resets.
// Only the sign counts. The bound is tested before stepping, so a level just short of it
// may end up to half a step past it and then stays there.
double NextZoomLevel(double level, int step);

}  // namespace vennic
