#pragma once

// What the canvas shows in the preset display and the status line, as
// functions of the time now.

#include "ui/kit/Readout.h"

namespace vell::brisanca::ui
{
// How long a knob readout replaces the preset name, and a status line stays.
inline constexpr double readoutMs = 1400.0;
inline constexpr double statusMs = 5000.0;

// How far the preset display may narrow its text once it is at its smallest
// size: enough for the longest factory names.
inline constexpr float presetDisplayNarrowest = 0.85f;

struct PresetShown
{
    juce::String text;
    float value = -1.0f; // the bar's value; -1 draws no bar
};

// The readout while it is fresh and not empty, else the preset name upper-cased without a bar.
PresetShown presetShown (const Readout& readout, const juce::String& presetName, double nowMs);

// Whether the status line is drawn now.
bool statusShown (const juce::String& status, double statusTime, double nowMs);
} // namespace vell::brisanca::ui
