/*
 * Turns a RANDOM choice into one line of text and back, and supplies the fallback for MIDI rolls.
 * A stored text with a bar but no names is a valid choice of no parts, so it does not trigger the
 * fallback.
 */
#include "tools/RandomSetting.h"

#include <algorithm>

namespace vell::brisanca
{
juce::String formatRandomSetting (const RandomChoice& choice)
{
    juce::StringArray stored;
    for (const auto& name : choice.names)
        stored.add (name.replaceCharacter (' ', '_'));
    return juce::String (std::clamp (choice.amount, 0, 100)) + "|" + stored.joinIntoString (" ");
}

std::optional<RandomChoice> parseRandomSetting (const juce::String& text)
{
    const int bar = text.indexOfChar ('|');
    if (bar < 0)
        return std::nullopt;

    RandomChoice choice;
    // Nine digits always fit an int, so a longer run cannot overflow before the clamp. A minus
    // sign is no digit, so "-5|" reads as 0.
    const auto digits = text.substring (0, bar).initialSectionContainingOnly ("0123456789").substring (0, 9);
    choice.amount = std::clamp (digits.getIntValue(), 0, 100);

    juce::StringArray pieces;
    pieces.addTokens (text.substring (bar + 1), " ", {});
    for (const auto& piece : pieces)
        if (piece.isNotEmpty())
            choice.names.add (piece.replaceCharacter ('_', ' '));
    return choice;
}

RandomChoice midiRandomChoice (const juce::PropertiesFile* settings)
{
    if (settings != nullptr)
        if (auto stored = parseRandomSetting (settings->getValue ("random")))
            return *stored;
    return { 50, { "DEPTH", "GRAIN", "DIPS", "FX" } };
}
} // namespace vell::brisanca
