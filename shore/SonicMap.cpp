#include "shore/SonicMap.h"

#include "ui/kit/Skin.h"

namespace vell::brisanca::ui
{
SonicMap::SonicMap (VellBrisancaProcessor&) {}

SonicMap::~SonicMap() = default;

void SonicMap::paint (juce::Graphics& g) { g.fillAll (fjord().deep); }
} // namespace vell::brisanca::ui
