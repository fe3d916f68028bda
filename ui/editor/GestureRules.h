#pragma once

// The rules behind the editor's mouse gestures: what a right press opens, and
// how a changed value reads in the name of its undo step.

#include "ui/kit/Section.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace vell::brisanca::ui
{
// A press that asks for a context menu: the right button, or the control key.
bool isMenuPress (const juce::ModifierKeys& mods);

// What a menu press on `hit` opens: the MIDI-learn menu of `target`, the menu
// of `section`, or nothing (then it counts as a plain press).
struct MenuPress
{
    int target = -1;
    Section* section = nullptr;
};

// The first component from `hit` upwards that carries a "midiTarget" decides:
// 0 or more is its learn menu. Otherwise the first section from `hit` up to,
// not including, `top`.
MenuPress menuPressFor (juce::Component& hit, const juce::Component* top);

// The plain value `plain`, held in `range`, as `parameter` shows it in a host.
juce::String changeValueText (const juce::RangedAudioParameter& parameter, const juce::NormalisableRange<float>& range,
                              float plain);
} // namespace vell::brisanca::ui
