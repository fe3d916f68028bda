#pragma once

// A dialog's window belongs to the window it was opened from, so the window
// system minimises and restores it with that window and keeps it above it
// (on X11, the dialog is marked transient for its owner).

#include <juce_gui_basics/juce_gui_basics.h>

namespace vell::brisanca::ui
{
// Marks the window of `dialog` as belonging to the window holding `owner`;
// nothing while either has no window, when `owner` is not held by a window
// of this program's own (a plug-in's editor, in the host's), or where the
// window system has no such relation to set.
void keepWithOwner (juce::Component& dialog, juce::Component& owner);

// The same for each window of this program on the desktop that does not
// belong to a window yet: the framework's own windows that the instrument
// does not open itself (the standalone's OPTIONS menu opens its audio
// settings). A window is tied once; one made anew is tied again.
void keepLooseWindowsWithOwner (juce::Component& owner);
} // namespace vell::brisanca::ui
