/*
 * Splits a rounded note into a table letter and an octave number.
 */
#include "engine/NoteName.h"

#include <cmath>

namespace vell::brisanca
{
juce::String noteName (float note)
{
    static constexpr const char* letters[12] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // lround gives no defined result for NaN or infinity.
    if (! std::isfinite (note))
        return {};

    const long nearest = std::lround (note);
    if (nearest < 0 || nearest > 127)
        return {};

    // Note 1 gives letter 1 and octave 0 - 1: "C#-1".
    return juce::String (letters[nearest % 12]) + juce::String (nearest / 12 - 1);
}
} // namespace vell::brisanca
