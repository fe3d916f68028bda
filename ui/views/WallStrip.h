#pragma once

// The START..END window as the WALL draws it: the shading and the labelled
// lines on the wall, the CHOP slices, and the strip beside the wall with the
// sound's peaks, the zoomed range, the grain ticks, the read head and the two
// handles. The strip maps the whole sound (never zoomed) from top to bottom.

#include "ui/views/WallMaths.h"

#include <juce_graphics/juce_graphics.h>

#include <span>

namespace vell::brisanca::ui
{
// The y of sound position u on the strip.
float stripY (juce::Rectangle<float> strip, float u);

// On the wall: everything outside lo..hi darkened inside the outline, the
// START and END lines (not at the very ends of the sound), and `slices`
// numbered slice lines with their marks on the strip (none for 0).
void drawWallWindow (juce::Graphics&, const WallGeometry&, const juce::Path& wallPath, float lo, float hi, int slices);

// The strip's panel and one peak per row, bright inside lo..hi; the range
// the wall shows when it is zoomed.
void drawStripPeaks (juce::Graphics&, juce::Rectangle<float> strip, std::span<const float> peaks, float lo, float hi, float viewStart,
                     float viewEnd);

// A grain `age` seconds old at sound position `pos`.
void drawStripTick (juce::Graphics&, juce::Rectangle<float> strip, float pos, float age);

// The read head (ice while frozen), the START and END handles and the caption.
void drawStripHandles (juce::Graphics&, juce::Rectangle<float> strip, float lo, float hi, float head, bool freeze);
} // namespace vell::brisanca::ui
