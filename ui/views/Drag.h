#pragma once

// One pointer gesture on a touch zone: where it began, how far it has gone
// and which axis it is locked to.

#include <juce_graphics/juce_graphics.h>

namespace vell::anima
{
struct Drag
{
    juce::Point<float> start;  // where the gesture began
    juce::Point<float> offset; // distance from the start, already scaled for fine mode
    juce::Point<float> point;  // start + offset
    int axis = 0;              // 0 not yet locked, 1 vertical, 2 horizontal
    bool fromWheel = false;
};
} // namespace vell::anima
