#pragma once

// The WALL's words: the sound's name and facts (or the empty-wall card), the
// state of a take from the input, the bottom row with the voices, the chord
// and the wind, the chip with the word or hint of the zone in use, and the
// overlay while a take is dragged over the view.

#include <juce_graphics/juce_graphics.h>

namespace vell::brisanca::ui
{
// "3.0 S    44.1 KHZ    DEPTH 0.50": length, sample rate and read head.
juce::String soundFacts (int samples, double sampleRate, float head);

// The file name at the end of a saved path (either kind of separator).
juce::String lastPathPart (const juce::String& path);

// The two lines at the top left of a view w by h.
void drawTopLines (juce::Graphics&, float w, float h, const juce::String& name, const juce::String& facts);

// Without a sound: "NO SOUND", or "SOUND MISSING" with the missing file's name.
void drawNoSoundLines (juce::Graphics&, float w, float h, const juce::String& missingRoot);

// The empty-wall card behind its three buttons.
void drawCard (juce::Graphics&, juce::Rectangle<float> card);

// "LISTENING" or "LAYING DOWN  n%" above the wall with the input meter.
// `takeState` is an InputTakeState; idle and done draw nothing.
void drawTakeStatus (juce::Graphics&, juce::Rectangle<float> wallArea, int takeState, float progress, float inputLevel);

// The bottom row: the voice count, the chord (none when empty) and the wind
// (none when below 0).
void drawBottomRow (juce::Graphics&, float w, float h, int voices, const juce::String& chord, float wind);

// The chip at the bottom right: a gesture's word (`isWord`) or a zone's hint.
void drawHintChip (juce::Graphics&, float w, float h, const juce::String& text, bool isWord);

// The hint's ink: frost darkened toward black, lifted only when it would not
// read on the chip.
juce::Colour hintColour();

void drawDropOverlay (juce::Graphics&, float w, float h);
} // namespace vell::brisanca::ui
