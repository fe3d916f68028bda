#pragma once

// Undo step names: the label a tool chose, the unit separator U+001F and the
// wall-clock time in milliseconds. HISTORY shows the label and the time.

#include <juce_core/juce_core.h>

namespace vell::brisanca
{
inline constexpr juce::juce_wchar undoStepSeparator = 0x1f;

// label + U+001F + the current time in ms since 1970.
juce::String undoStepName (const juce::String& label);

// The text before the first separator (the whole name without one), or
// "CHANGE" when that is empty.
juce::String undoStepLabel (const juce::String& name);

// The time after the separator as "HH:MM:SS" in local time, or an empty text
// when there is none, or it is not above 0.
juce::String undoStepTime (const juce::String& name);
} // namespace vell::brisanca
