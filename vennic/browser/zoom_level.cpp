#include "vennic/browser/zoom_level.h"

namespace vennic {

double NextZoomLevel(double level, int step)
{
    if (step > 0)
        return level >= kZoomLevelBound ? level : level + kZoomLevelStep;
    if (step < 0)
        return level <= -kZoomLevelBound ? level : level - kZoomLevelStep;
    return 0.0;
}

}  // namespace vennic
