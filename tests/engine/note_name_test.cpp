/*
 * Checks how a float note number becomes a name with its octave.
 */
#include "engine/NoteName.h"

#include <gtest/gtest.h>

#include <limits>

TEST (NoteName, SharpsWithMiddleCAsC4)
{
    // Halves behave as if rounded away from zero: 59.5 becomes 60, while -0.5 and 127.5 leave the
    // named range.
    const std::pair<float, const char*> cases[] {
        { 60.0f, "C4" },  { 69.0f, "A4" },   { 61.0f, "C#4" }, { 70.0f, "A#4" }, { 59.5f, "C4" },
        { 59.49f, "B3" }, { 0.0f, "C-1" },   { 11.0f, "B-1" }, { 127.0f, "G9" }, { 24.0f, "C1" },
        { 96.0f, "C7" },  { -0.4f, "C-1" },  { -0.5f, "" },    { 127.5f, "" },   { 200.0f, "" },
        { std::numeric_limits<float>::quiet_NaN(), "" },
    };
    for (const auto& [note, name] : cases)
        EXPECT_EQ (vell::brisanca::noteName (note), juce::String (name)) << note;
}
