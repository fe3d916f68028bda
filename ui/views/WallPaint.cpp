// The wall's painting and the pictures it paints from.

#include "ui/views/Wall.h"

#include "ui/kit/Skin.h"

namespace vell::brisanca::ui
{
void Wall::paint (juce::Graphics& g) { g.fillAll (fjord().night); }

void Wall::rebuildStripPeaks()
{
    stripPeaks = sound != nullptr ? ui::stripPeaks (sound->samples, stripArea.getHeight()) : std::vector<float> {};
}

void Wall::rebuildWallPath() { wallPath = wallOutline (geometry(), envelope); }

void Wall::paintStrata()
{
    if (sound == nullptr || ! strata.isValid())
        return;
    paintStrataImage (strata, sound->spectrum, clock);
    strataTime = clock;
}
} // namespace vell::brisanca::ui
