#pragma once

// A named region of a view that maps a pointer gesture onto one or two
// parameters. Every callback may be empty. Axis 1 is vertical, axis 2 horizontal.

#include "ui/views/Drag.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace vell::anima
{
class Touch;

struct Zone
{
    juce::String name; // "crack", "snow", ...
    juce::String hint; // shown while the pointer is over the zone
    std::function<bool (juce::Point<float>)> hit;
    int mode = 0; // 1: one parameter per axis; 0: one parameter
    int cursor = juce::MouseCursor::NormalCursor; // a juce::MouseCursor::StandardCursorType
    std::function<void (juce::Point<float>)> press;
    std::function<void (const Drag&, Touch&)> drag;
    std::function<juce::String (int axis)> label;
    std::function<juce::RangedAudioParameter*(int axis)> param;
};
} // namespace vell::anima
