#pragma once

// RANDOM: the named parts of the sound a roll may change, and the roll itself.
// A roll only computes new values; the caller applies them as one undo step.

#include "engine/BrisancaParams.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace vell::brisanca
{
struct RandomPart
{
    const char* name;
    const char* help;
    std::vector<int> params; // empty for DIPS and AMALGAMA, which roll by their own rules
};

// The 19 parts in chip order, built once.
const std::vector<RandomPart>& getRandomParts();

using ParamValues = std::array<float, numParams>;

// A whole invented sound: `values` with every rolled parameter drawn afresh.
ParamValues randomizeSound (ParamValues values, juce::Random& rng);

// Rolls the wind anew: 2 to 5 DIPs on (never LEVEL), a shape and a rate, the
// depths scaled by the amount. Returns the DIPS entry of the description.
juce::String randomizeDips (ParamValues& values, float amount, juce::Random& rng);

// Moves the parts named in `names` from `values` toward an invented sound by
// `amount` (clamped to 0..1) and writes what was rolled into `description`.
ParamValues randomizeParts (ParamValues values, const juce::StringArray& names, float amount, juce::Random& rng,
                            juce::String& description);
} // namespace vell::brisanca
