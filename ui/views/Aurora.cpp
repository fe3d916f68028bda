/*
 * Blends neighbouring stops over four equal quarters: t = 1.375 gives s = 1.5, halfway from ice to
 * violet.
 */
#include "ui/views/Aurora.h"

#include "ui/kit/Skin.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca::ui
{
juce::Colour auroraRamp (double t)
{
    const auto& f = fjord();
    const juce::Colour stops[] { f.mint, f.ice, f.violet, f.pink, f.mint };
    const double s = (t - std::floor (t)) * 4.0;
    // For a tiny negative t the fraction can round to 1, making s 4; the clamp keeps k + 1 inside
    // the stops.
    const int k = std::clamp ((int) std::floor (s), 0, 3);
    return stops[k].interpolatedWith (stops[k + 1], (float) (s - k));
}
} // namespace vell::brisanca::ui
