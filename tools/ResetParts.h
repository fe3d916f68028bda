#pragma once

// RESET: nineteen named parts that together cover every parameter once, and
// the action that puts chosen parts back to how they start as one undo step.

#include <juce_core/juce_core.h>

#include <vector>

class VellBrisancaProcessor;

namespace vell::brisanca
{
struct ResetPart
{
    juce::String name;
    juce::String group; // the title the part stands under
    juce::String help;
    std::vector<int> params; // empty for SAMPLES and AMALGAMA, which clear sounds
};

// The 19 parts in panel order, built once.
const std::vector<ResetPart>& getResetParts();

// Puts the named parts back to their defaults in one undo transaction named
// "RESET  " + the names (SAMPLES clears every sound, AMALGAMA the morph); all
// nineteen make the preset INIT and the program 0. Posts its status line
// through the processor.
void applyReset (VellBrisancaProcessor& processor, const juce::StringArray& names);
} // namespace vell::brisanca
