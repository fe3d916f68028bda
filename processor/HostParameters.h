#pragma once

// The 178 host parameters made from the parameter table, and the text a
// continuous parameter shows for its value.

#include "engine/BrisancaParams.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vell::brisanca
{
// One parameter per table row, in table order, id version 1.
juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// The value text of a continuous row for plain value `value`, by its unit.
juce::String formatValueText (const ParamSpec& row, float value);
} // namespace vell::brisanca
