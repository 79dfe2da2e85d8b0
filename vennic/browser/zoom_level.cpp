#include "vennic/browser/zoom_level.h"

#include <algorithm>
#include <cmath>

namespace vennic {
namespace {

constexpr double kMinFactor = 0.25;
constexpr double kMaxFactor = 5.0;
constexpr double kFactorPerLevel = 1.2;

}  // namespace

double NextZoomLevel(double level, int step)
{
    if (step > 0)
        return level >= kZoomLevelBound ? level : level + kZoomLevelStep;
    if (step < 0)
        return level <= -kZoomLevelBound ? level : level - kZoomLevelStep;
    return 0.0;
}

double ZoomFactorForLevel(double level)
{
    return std::clamp(std::pow(kFactorPerLevel, level), kMinFactor, kMaxFactor);
}

}  // namespace vennic
