#pragma once

// The 150 factory presets: a constant table read by the host's program list,
// the preset menu and its arrows, MIDI program changes and the preset actions.

#include "engine/BrisancaParams.h"

#include <juce_core/juce_core.h>

#include <array>
#include <utility>
#include <vector>

namespace vell::brisanca
{
struct Preset
{
    juce::String name;
    juce::String category;
    // (parameter index, plain value), laid over the defaults in order; a later
    // pair for the same index wins.
    std::vector<std::pair<int, float>> values;
};

// The table in program order, built on the first call and never changed.
const std::vector<Preset>& getFactoryPresets();

// The factory preset one step (+1 or -1) away from `current`, wrapping
// around the table and passing over INIT, which stepping never lands on.
int steppedFactoryPreset (int current, int step);

// The rows a preset never changes: they belong to the user's setup.
inline constexpr int keptRows[] { 0, 19, 20, 72, 73, 74, 94, 95 };

// The player section, kept unless the preset is a PLAYER preset.
inline constexpr int firstPlayerRow = 96;
inline constexpr int lastPlayerRow = 148;

// The values `preset` sets when the parameters hold `current`: its settings
// laid over the defaults, while the kept rows (and the player section, for a
// preset that is not a PLAYER preset) keep their current values.
std::array<float, numParams> factoryPresetValues (const Preset& preset, const std::array<float, numParams>& current);
// Whether `preset` sets row `row`, rather than keeping the value it finds there.
bool factoryPresetSetsRow (const Preset& preset, int row);
} // namespace vell::brisanca
