#pragma once

// The standalone window's size and place kept across runs, in the
// application's settings next to the top left the framework keeps there, and
// fitted to the screen the window opens on.

#include <juce_gui_basics/juce_gui_basics.h>

namespace vell::brisanca::ui
{
// The framework's window around the editor: its title bar and resizable edges.
inline const juce::BorderSize<int> standaloneFrame { 30, 4, 4, 4 };

// `window` (a window with `frame` around an editor of the canvas' aspect)
// fitted to `screen`, the free area of the display it opens on: the editor
// within its size limits and no larger than the screen leaves room for (its
// smallest size wins on a smaller screen), the window moved inside the screen
// as far as it fits.
juce::Rectangle<int> fitWindow (juce::Rectangle<int> window, juce::BorderSize<int> frame, juce::Rectangle<int> screen);

// Gives `editor` the size kept in `settings` at the last close, fitted with
// its window to the screen it opens on, and leaves the fitted top left there
// for the framework, which places the window after the editor is made.
// Nothing when no size was kept.
void openAtKeptSize (juce::Component& editor, juce::PropertySet& settings);

// Keeps the size of `editor` in `settings` for the next run.
void keepSize (const juce::Component& editor, juce::PropertySet& settings);
} // namespace vell::brisanca::ui
