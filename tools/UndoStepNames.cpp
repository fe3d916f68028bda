/*
 * Packs a label and the current time into one undo name and takes them apart again. Both readers
 * split at the first separator, so a label must not contain that character.
 */
#include "tools/UndoStepNames.h"

namespace vell::brisanca
{
juce::String undoStepName (const juce::String& label)
{
    return label + juce::String::charToString (undoStepSeparator) + juce::String (juce::Time::currentTimeMillis());
}

juce::String undoStepLabel (const juce::String& name)
{
    const int at = name.indexOfChar (undoStepSeparator);
    const auto label = at < 0 ? name : name.substring (0, at);
    return label.isEmpty() ? juce::String ("CHANGE") : label;
}

juce::String undoStepTime (const juce::String& name)
{
    const int at = name.indexOfChar (undoStepSeparator);
    if (at < 0)
        return {};
    // Fifteen digits fit a 64-bit integer with room to spare, so a damaged name cannot overflow
    // it.
    const auto digits = name.substring (at + 1).initialSectionContainingOnly ("0123456789").substring (0, 15);
    const juce::int64 ms = digits.getLargeIntValue();
    return ms > 0 ? juce::Time (ms).formatted ("%H:%M:%S") : juce::String();
}
} // namespace vell::brisanca
