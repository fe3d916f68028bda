#pragma once

// The preset menu: INIT, the factory presets by category, the user's own
// presets, and the SAVE and OPEN dialogs.

#include <juce_gui_basics/juce_gui_basics.h>

namespace vell::brisanca::ui
{
struct PresetMenuItem
{
    enum Id : int
    {
        firstFactory = 1, // factory row + 1
        save = 900,
        open = 901,
        firstUser = 1000, // 1000 + k: user preset file k
    };
};

struct PresetMenu
{
    juce::PopupMenu menu;
    // The user preset files found when the menu was built, in menu order; the
    // result handler keeps this copy, so open menus keep their ids.
    juce::Array<juce::File> files;
};

// The menu with the factory preset named `presetName` ticked and the "*.xml"
// files directly inside `userFolder` (sorted by path, ignoring case) under
// MY PRESETS.
PresetMenu presetMenu (const juce::String& presetName, const juce::File& userFolder);
} // namespace vell::brisanca::ui
