/*
 * Fills a generator settings record from the parameter array. Choice parameters arrive as floats
 * and go through choiceIndex, directly or by way of tableEntry when the index stands for a bar or
 * chord count. Switches count as on from 0.5.
 */
#include "processor/ChordSettings.h"

#include "padgen/Modes.h"
#include "padgen/Styles.h"

#include <algorithm>

namespace vell::brisanca
{
namespace
{
int choiceIndex (float value, int count)
{
    // 2.5 picks 2 and 3.5 picks 4; with 12 entries, 14 becomes 11. count must be at least 1.
    return std::clamp (padgen::roundHalfEven ((double) value), 0, count - 1);
}

// A choice that indexes a value table: bounded by its names and by the table.
template <typename T, size_t N>
T tableEntry (const T (&table)[N], float value, int names)
{
    return table[choiceIndex (value, std::min ((int) N, names))];
}
} // namespace

padgen::Settings settingsFrom (const std::array<float, numParams>& p)
{
    padgen::Settings s;
    s.mode = padgen::modeIndex ("aeolian");
    s.style = padgen::styleIndex ("ambient");

    s.key = choiceIndex (p[P::player_key], 12);
    s.mode = choiceIndex (p[P::player_scale], (int) padgen::modes().size());
    s.style = choiceIndex (p[P::chord_style], (int) padgen::styles().size());
    s.octave = padgen::roundHalfEven ((double) p[P::player_octave]);
    // A phrase is four chords here, so a count of 8 gives 2 phrases; the max keeps a count below 4
    // at one.
    s.phrases = std::max (1, tableEntry (chordCounts, p[P::chord_count], chordCountNames.size()) / 4);
    s.voicing = (padgen::Voicing) choiceIndex (p[P::chord_voicing], 5);
    s.size = choiceIndex (p[P::chord_size], 3);
    s.barsPerChord = tableEntry (chordBars, p[P::chord_length], chordLengthNames.size());
    s.repeats = 1;

    s.bright = (double) p[P::chord_bright];
    s.tension = (double) p[P::chord_tension];
    s.mystery = (double) p[P::chord_mystery];
    s.melancholy = (double) p[P::chord_melancholy];
    s.borrow = (double) p[P::chord_borrow];

    s.strum = p[P::chord_strum] >= 0.5f;
    s.bass = p[P::chord_bass] >= 0.5f;
    s.melody = p[P::chord_melody] >= 0.5f;

    s.keepMood = true;
    s.keepMode = true;
    return s;
}
} // namespace vell::brisanca
