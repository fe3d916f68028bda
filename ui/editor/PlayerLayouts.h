#pragma once

// Where the PLAYER page's layer bodies put their widgets, for a body of
// w x h units. Rows are taken from the top and never reach past the body.

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace vell::brisanca::ui
{
struct ChordsCells
{
    juce::Rectangle<int> strip, style, voicing, size, length, count, newButton;
    std::array<juce::Rectangle<int>, 5> knobs;  // BRIGHT .. BORROWED
    std::array<juce::Rectangle<int>, 3> pills;  // STRUM, BASS, MELODY
};

struct EuclidCells
{
    juce::Rectangle<int> rings;
    std::array<juce::Rectangle<int>, 4> ringKnobs; // STEPS, PULSES, ROTATE, NOTE (every ring alike)
    juce::Rectangle<int> chance;
    std::array<juce::Rectangle<int>, 4> pills; // rings A .. D
    juce::Rectangle<int> rate;                  // every ring alike
};

struct RemolinoCells
{
    juce::Rectangle<int> vortex;
    std::array<juce::Rectangle<int>, 5> knobs; // SPARKS, SPIN, LEDGES, WILD, RANGE
};

ChordsCells chordsCells (int w, int h);
EuclidCells euclidCells (int w, int h);
RemolinoCells remolinoCells (int w, int h);
} // namespace vell::brisanca::ui
