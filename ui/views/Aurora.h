#pragma once

// The views' cyclic colour ramp: mint, ice, violet, pink and back to mint over
// one turn of t (only the fraction of t counts).

#include <juce_graphics/juce_graphics.h>

namespace vell::brisanca::ui
{
juce::Colour auroraRamp (double t);
} // namespace vell::brisanca::ui
