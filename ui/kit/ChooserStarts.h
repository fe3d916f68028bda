#pragma once

// Where each file chooser of the instrument opens. Each opens at the same
// place every time, wherever the user went in it before.

#include <juce_core/juce_core.h>

namespace vell::brisanca::ui
{
// The wall's chooser (OPEN A SOUND, the LOAD menu's open item): the user's Music folder.
juce::File wallChooserStart();

// SAVE PRESET... and OPEN PRESET...: the preset `presetName` + ".xml" inside
// `presetFolder`, the name as it stands. It comes with host state, so "/" is
// written "-" (it leads nowhere) and a name too long for a file name is cut
// between whole letters to fit.
juce::File presetChooserStart (const juce::String& presetName, const juce::File& presetFolder);

// An AMALGAMA slot's chooser: no file, so the chooser opens where it does by itself.
juce::File morphSlotChooserStart();

// The SHORE's FOLDER: `current` while it is a folder, else `factory` while it
// is one, else the user's Music folder.
juce::File shoreChooserStart (const juce::File& current, const juce::File& factory);
} // namespace vell::brisanca::ui
