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
// settings and its state choosers). A window is tied once; one made anew is
// tied again. The first text field of such a window takes the keyboard as the
// instrument's own dialogs do (see focusFirstField), once for each window, so
// that the name typed is the name the window takes: the user who then moves
// to another part of it keeps the keyboard there.
void keepLooseWindowsWithOwner (juce::Component& owner);
} // namespace vell::brisanca::ui
