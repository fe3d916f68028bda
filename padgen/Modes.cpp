/*
 * Holds the scale table and finds a mode's index by its id. Settings carry that index as a plain
 * number, so reordering the rows would change which scale a stored value means.
 */
#include "padgen/Modes.h"

namespace padgen
{
const std::vector<Mode>& modes()
{
    // Built once on the first call and shared, so references to it stay valid.
    static const std::vector<Mode> table {
        { "ionian", "Major (Ionian)", { 0, 2, 4, 5, 7, 9, 11 } },
        { "dorian", "Dorian", { 0, 2, 3, 5, 7, 9, 10 } },
        { "phrygian", "Phrygian", { 0, 1, 3, 5, 7, 8, 10 } },
        { "lydian", "Lydian", { 0, 2, 4, 6, 7, 9, 11 } },
        { "mixolydian", "Mixolydian", { 0, 2, 4, 5, 7, 9, 10 } },
        { "aeolian", "Minor (Aeolian)", { 0, 2, 3, 5, 7, 8, 10 } },
        { "locrian", "Locrian", { 0, 1, 3, 5, 6, 8, 10 } },
        { "harmonic_minor", "Harmonic Minor", { 0, 2, 3, 5, 7, 8, 11 } },
        { "melodic_minor", "Melodic Minor", { 0, 2, 3, 5, 7, 9, 11 } },
        { "phrygian_dominant", "Phrygian Dominant", { 0, 1, 4, 5, 7, 8, 10 } },
        { "double_harmonic", "Double Harmonic", { 0, 1, 4, 5, 7, 8, 11 } },
        { "whole_tone", "Whole Tone", { 0, 2, 4, 6, 8, 10 } },
        { "major_pentatonic", "Major Pentatonic", { 0, 2, 4, 7, 9 } },
        { "minor_pentatonic", "Minor Pentatonic", { 0, 3, 5, 7, 10 } },
        { "enigmatic", "Enigmatic", { 0, 1, 4, 6, 8, 10, 11 } },
    };
    return table;
}

// A linear, case-sensitive search. The -1 for an unknown id must not index the table; buildScale
// throws on it.
int modeIndex (const std::string& id)
{
    const auto& table = modes();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].id == id)
            return (int) i;
    return -1;
}
} // namespace padgen
