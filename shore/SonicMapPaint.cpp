// The SHORE view's picture.

#include "shore/SonicMap.h"

#include "ui/kit/Skin.h"

namespace vell::brisanca::ui
{
void SonicMap::paint (juce::Graphics& g) { g.fillAll (fjord().deep); }
} // namespace vell::brisanca::ui
