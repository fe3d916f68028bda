#pragma once

// Chord symbols such as Am7, Fmaj9, Dm7b5, G7sus4 or C7(b9,13)/E, read from a
// voiced chord, its root and its pedal bass.

#include <string>
#include <vector>

namespace padgen
{
// Pitch-class name with sharps only, "C" .. "B".
std::string noteName (int note);

// The symbol of `pitches` over `root`; a `bassNote` of 0 or more whose pitch
// class differs from the root's adds a slash bass.
std::string chordSymbol (const std::vector<int>& pitches, int root, int bassNote);
} // namespace padgen
