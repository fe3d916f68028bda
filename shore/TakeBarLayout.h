#pragma once

// The take bar's geometry and the maths of its picture: where each control
// sits, how many bars the picture holds, each bar's peak and colour, and when
// a second DEL press confirms.

#include "processor/VellBrisancaProcessor.h"
#include "shore/Shore.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace vell::brisanca::ui
{
struct TakeBarLayout
{
    juce::Rectangle<int> take, input, shore, out, wave, del, use, replay;
};

// The controls of a w x h bar, left to right: TAKE, INPUT, SHORE, OUT, the
// picture, DEL, USE, REPLAY.
TakeBarLayout takeBarLayout (int w, int h);

// Bars in the last take's picture for a picture `width` px wide.
int overviewBarCount (int width);

// Level values the live picture keeps for a picture `width` px wide.
int levelHistoryLength (int width);

// The largest magnitude in each of `count` equal ranges of `length` samples
// (0 for an empty range). Ranges are computed in 64 bits, so hour-long takes
// at high rates are split exactly.
juce::Array<float> overviewPeaks (const float* samples, std::int64_t length, int count);

// Each bar's colour: `source` without marks; otherwise the colour of the stone
// of the mark in effect at the bar's first sample (the first mark before the
// second one), found by path ignoring case; `source` where no stone has it.
juce::Array<juce::Colour> overviewColours (const std::vector<VellBrisancaProcessor::HuellaMark>& marks,
                                           const juce::Array<Shore::Stone>& stones, std::int64_t length, int count,
                                           juce::Colour source);

// Whether a DEL press at `nowMs` confirms the one armed at `armedMs`
// (0 = not armed): only an armed press within the last 3 s does.
bool delConfirms (double nowMs, double armedMs);

// Milliseconds an armed DEL waits for its second press.
inline constexpr double delArmedForMs = 3000.0;
} // namespace vell::brisanca::ui
