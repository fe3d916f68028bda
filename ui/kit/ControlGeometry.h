#pragma once

// Where the kit's controls put their parts, as plain functions of their size,
// so layout and painting share one answer.

#include <juce_graphics/juce_graphics.h>

namespace vell::brisanca::ui
{
// The lamp of a raised button w x h: its centre and size.
struct Lamp
{
    juce::Point<float> centre;
    float size = 0.0f;
};
Lamp buttonLamp (int w, int h);

// The text area of a raised button, leaving room for its lamp when it has one.
juce::Rectangle<int> buttonTextArea (int w, int h, bool hasLamp);

// The dial square of a knob cell w x h; the caption sits below it.
juce::Rectangle<int> knobDial (int w, int h);

// The left and right inset of a chip's caption and value.
int chipInset (int w);

// A DIP row w x h: its switch, and its depth slider at the foot.
juce::Rectangle<int> dipSwitchArea (int w);
juce::Rectangle<int> dipSliderArea (int w, int h);

// Where a DIP row w wide writes its name, under the switch: inside the card's
// outline (drawn 2 to 3 in from each side) with two clear pixels beside it.
juce::Rectangle<int> dipNameArea (int w);

// A DIP depth -1..1 as a signed whole percentage: "+50%", "0%", "-25%".
juce::String dipPercent (float depth);

// The on and depth parameter indices of DIP d (0..17).
int dipOnParam (int d);
int dipDepthParam (int d);
} // namespace vell::brisanca::ui
