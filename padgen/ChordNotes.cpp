/*
 * Builds scales and edits chords held as plain lists of note numbers. The interval searches
 * compare exact semitone distances from the root, not pitch classes, so a third an octave higher
 * is not found. Edits append at the end, so a chord stays in pitch order only after sortUnique.
 */
#include "padgen/ChordNotes.h"

#include "padgen/Modes.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace padgen
{
std::vector<int> buildScale (int key, int modeIndex, int octave)
{
    const auto& table = modes();
    if (modeIndex < 0 || (size_t) modeIndex >= table.size())
        throw std::out_of_range ("mode index out of range: " + std::to_string (modeIndex));

    std::vector<int> scale;
    for (int interval : table[(size_t) modeIndex].intervals)
        scale.push_back (interval + key + 12 * octave);
    return scale;
}

bool contains (const Chord& chord, int note)
{
    return std::find (chord.begin(), chord.end(), note) != chord.end();
}

void addNote (Chord& chord, int note)
{
    if (! contains (chord, note))
        chord.push_back (note);
}

void removeNote (Chord& chord, int note)
{
    chord.erase (std::remove (chord.begin(), chord.end(), note), chord.end());
}

// Earlier interval lists win over chord order; within one list the first matching chord note wins.
// On failure `found` keeps its old value.
bool findByInterval (const Chord& chord, int root, std::vector<int> first, std::vector<int> second,
                     std::vector<int> third, int& found)
{
    for (const auto* intervals : { &first, &second, &third })
        for (int note : chord)
            if (std::find (intervals->begin(), intervals->end(), note - root) != intervals->end())
            {
                found = note;
                return true;
            }
    return false;
}

bool findThird (const Chord& chord, int root, int& third)
{
    // A 2 or 5 counts as the third only when no real third exists, and a 1 only after those.
    return findByInterval (chord, root, { 3, 4 }, { 2, 5 }, { 1 }, third);
}

bool findFifth (const Chord& chord, int root, int& fifth)
{
    return findByInterval (chord, root, { 7 }, { 6, 8 }, {}, fifth);
}

// Replaces suspensions too: with root 60 and interval 4, {60, 65, 67} becomes {60, 67, 64}.
void replaceThird (Chord& chord, int root, int interval)
{
    int third = 0;
    if (findThird (chord, root, third))
        removeNote (chord, third);
    addNote (chord, root + interval);
}

void setSeventh (Chord& chord, int root, int interval)
{
    chord.erase (std::remove_if (chord.begin(), chord.end(),
                                 [root] (int n)
                                 {
                                     const int iv = n - root;
                                     // Sevenths an octave up go as well, so no old one remains
                                     // beside the new.
                                     return iv == 10 || iv == 11 || iv == 22 || iv == 23;
                                 }),
                 chord.end());
    chord.push_back (root + interval);
}

void sortUnique (Chord& chord)
{
    std::sort (chord.begin(), chord.end());
    chord.erase (std::unique (chord.begin(), chord.end()), chord.end());
}

int foldIntoRange (int note)
{
    // The same as stepping by octaves, without a loop for far-off notes.
    if (note > 108)
        note -= 12 * ((note - 108 + 11) / 12);
    // The range spans seven octaves, so a note lowered above never lands below 24: 121 drops two
    // octaves to 97, while 23 rises to 35.
    if (note < 24)
        note += 12 * ((24 - note + 11) / 12);
    return note;
}
} // namespace padgen
