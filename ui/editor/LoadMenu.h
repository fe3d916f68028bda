#pragma once

// The LOAD menu: open a sound through the root chooser, lay a recent sound
// again, or set the root key from the WALL sound's own pitch.

#include <juce_gui_basics/juce_gui_basics.h>

namespace vell::brisanca::ui
{
struct LoadMenuItem
{
    enum Id : int
    {
        open = 1,
        detect = 2,
        firstRecent = 100, // 100 + k: captured recent path k
    };
};

struct LoadMenu
{
    juce::PopupMenu menu;
    // The recent paths whose files existed when the menu was built, in list
    // order; the result handler keeps this copy, so open menus keep their ids.
    juce::StringArray paths;
};

// The menu from the editor's settings ("recent": absolute paths, newest
// first, one a line; no settings file leaves RECENT disabled) and whether the
// processor holds a WALL sound (DETECT needs one).
LoadMenu loadMenu (const juce::PropertiesFile* settings, bool hasWallSound);

// What a chosen id asks for: the chooser, a recent file, detection, or nothing.
struct LoadChoice
{
    enum Kind
    {
        nothing,
        open,
        recent,
        detect,
    };
    Kind kind = nothing;
    juce::String path; // for a recent sound
};

LoadChoice loadChoice (int id, const juce::StringArray& paths);
} // namespace vell::brisanca::ui
