#pragma once

// The computer keyboard as a piano in the standalone application: the playing
// keys laid from C, and what the editor reads of the keys held now.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vell::brisanca::ui
{
// Key i plays 12 x octave + i: a C, w C sharp, s D ... ' F.
inline constexpr const char playingKeys[] = "awsedftgyhujkolp;'";
inline constexpr int numPlayingKeys = (int) sizeof (playingKeys) - 1;

// Which keys and modifiers are held at this moment; tests hold their own.
struct KeyStateReader
{
    std::function<bool (int keyCode)> isDown = [] (int keyCode) { return juce::KeyPress::isKeyCurrentlyDown (keyCode); };
    std::function<juce::ModifierKeys()> modifiers = [] { return juce::ModifierKeys::getCurrentModifiersRealtime(); };
};

// The status line after an octave change: key "a" names its C.
juce::String octaveStatus (int octave);
} // namespace vell::brisanca::ui
