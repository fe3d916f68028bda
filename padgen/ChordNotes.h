#pragma once

// Small operations on chords under construction: vectors of MIDI notes whose
// intervals are counted from a root without octave folding (14 is a ninth).

#include <vector>

namespace padgen
{
using Chord = std::vector<int>;

// The mode's intervals each plus key + 12 x octave, in the mode's order.
// Throws std::out_of_range for a mode index outside the mode table.
std::vector<int> buildScale (int key, int modeIndex, int octave);

bool contains (const Chord& chord, int note);

// Appends `note` unless the chord already holds it.
void addNote (Chord& chord, int note);

// Removes every note equal to `note`.
void removeNote (Chord& chord, int note);

// The first note whose interval is in `first`, else in `second`, else in
// `third` (each list checked over the whole chord in order). Returns whether
// one was found.
bool findByInterval (const Chord& chord, int root, std::vector<int> first, std::vector<int> second,
                     std::vector<int> third, int& found);

// The note replaceThird would remove: interval 3 or 4, else 2 or 5, else 1.
bool findThird (const Chord& chord, int root, int& third);

// The fifth: interval 7, else 6 or 8.
bool findFifth (const Chord& chord, int root, int& fifth);

// Removes the chord's third (if any), then adds root + interval.
void replaceThird (Chord& chord, int root, int interval);

// Removes every seventh (interval 10, 11, 22 or 23), then appends
// root + interval without a duplicate check.
void setSeventh (Chord& chord, int root, int interval);

void sortUnique (Chord& chord);

// Folds a note into 24..108 by octaves: down while above 108, then up while below 24.
int foldIntoRange (int note);
} // namespace padgen
