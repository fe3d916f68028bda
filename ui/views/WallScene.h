#pragma once

// The WALL scene's sky, which the light pass paints over, and its layers drawn
// straight into the graphics context over the light: the water line, the
// empty wall's outline and the wall's answer to a take from the input.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace vell::brisanca::ui
{
// The sky, one colour per row of a picture `rows.size()` rows tall at `scale`
// rows per unit: black, with a glow rising toward the water line at `floorY`
// in bands of one level each, and black from the water line down.
void skyRows (std::vector<juce::PixelRGB>& rows, float scale, float floorY, float pitchShade, float level);

void drawWaterLine (juce::Graphics&, float width, float floorY);

// Where the wall will stand once it holds a sound: the outline dashed, made
// when the outline changes, and drawn each frame.
juce::Path emptyOutline (const juce::Path& wallPath);
void drawEmptyOutline (juce::Graphics&, const juce::Path& dashedOutline);

// A take from the input: while armed the outline pulses, while recording the
// wall fills from its top by `progress`. `takeState` is an InputTakeState.
void drawTakeFeedback (juce::Graphics&, const juce::Path& wallPath, juce::Rectangle<float> wallArea, int takeState, float progress,
                       float clock);
} // namespace vell::brisanca::ui
