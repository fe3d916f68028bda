#pragma once

// The editor setting "random": the RANDOM amount in percent, a bar, then the
// ticked part names joined by single spaces ("60|DEPTH GRAIN DIPS FX"). A
// space inside a part name is stored as "_" ("START_/_END") so that the name
// survives the split. The RANDOM dock and the MIDI RANDOM action both read it
// here.

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace vell::brisanca
{
struct RandomChoice
{
    int amount = 60;         // percent, 0..100
    juce::StringArray names; // part names
};

// The stored text of a choice.
juce::String formatRandomSetting (const RandomChoice& choice);

// The choice a stored text holds; nothing when it has no bar. The amount is
// the leading digits before the bar (none read as 0), clamped to 0..100.
std::optional<RandomChoice> parseRandomSetting (const juce::String& text);

// What a MIDI RANDOM rolls with: the stored choice, or DEPTH, GRAIN, DIPS and
// FX at 50 when there is no settings file or the text has no bar.
RandomChoice midiRandomChoice (const juce::PropertiesFile* settings);
} // namespace vell::brisanca
