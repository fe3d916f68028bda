/*
 * Tells whether two chord clips are equal in length, notes and chords, comparing values exactly,
 * with no tolerance, and in stored order: the same notes in another order differ.
 */
#pragma once

// Comparing two chord clips note for note and chord for chord.

#include "processor/ChordClip.h"

#include <algorithm>
#include <tuple>

namespace vell::testkit
{
inline bool sameClip (const vell::brisanca::ChordClip& a, const vell::brisanca::ChordClip& b)
{
    using Clip = vell::brisanca::ChordClip;
    const auto sameNote = [] (const Clip::Note& x, const Clip::Note& y)
    { return std::tie (x.start, x.length, x.pitch, x.velocity, x.layer) == std::tie (y.start, y.length, y.pitch, y.velocity, y.layer); };
    const auto sameChord = [] (const Clip::Chord& x, const Clip::Chord& y)
    {
        // The counts are compared first because `x.count` bounds the reads of both note arrays;
        // entries past it are ignored.
        return x.start == y.start && x.length == y.length && x.count == y.count && x.name == y.name
               && std::equal (x.notes, x.notes + x.count, y.notes);
    };
    // Given both ends, std::equal returns false for lists of different sizes.
    return a.lengthBeats == b.lengthBeats
           && std::equal (a.notes.begin(), a.notes.end(), b.notes.begin(), b.notes.end(), sameNote)
           && std::equal (a.chords.begin(), a.chords.end(), b.chords.begin(), b.chords.end(), sameChord);
}
} // namespace vell::testkit
