// The SHORE map's type chips: which chips show, which are on, and the filter
// a click leaves with its status line.
#include "shore/StoneColours.h"
#include "shore/TypeChips.h"
#include "ui/kit/Skin.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;

// The mask holds one bit per type number, so 1u << 11 turns on the PAD chip and nothing else. A
// type with a count of 0 gets no chip, and ALL carries no count and the type -1, which no real
// type uses.
TEST (TypeChips, AllThenTheTypesPresentThenOther)
{
    std::array<int, 16> counts {};
    counts[0] = 3;  // untyped
    counts[1] = 12; // KICK
    counts[11] = 4; // PAD
    const auto chips = typeChipList (counts, 1u << 11);

    struct Want
    {
        const char* label;
        int type;
        juce::Colour colour;
        bool on;
    };
    // Untyped stones are type 0, yet their chip comes last, after the named types in rising order.
    const Want want[] = {
        { "ALL", -1, fjord().frost, false },
        { "KICK 12", 1, typeColour (1), false },
        { "PAD 4", 11, typeColour (11), true },
        { "OTHER 3", 0, fjord().mist, false },
    };
    ASSERT_EQ (chips.size(), std::size (want));
    for (size_t k = 0; k < chips.size(); ++k)
    {
        EXPECT_EQ (chips[k].label, want[k].label) << k;
        EXPECT_EQ (chips[k].type, want[k].type) << k;
        EXPECT_EQ (chips[k].colour, want[k].colour) << k;
        EXPECT_EQ (chips[k].on, want[k].on) << k;
    }

    // An empty mask means no filter, and that is what lights ALL.
    const auto none = typeChipList ({}, 0);
    ASSERT_EQ (none.size(), 1u) << "an empty shore shows only ALL";
    EXPECT_TRUE (none[0].on);
}

TEST (TypeChips, ClicksToggleTheFilterAndSayWhatItKeeps)
{
    struct Case
    {
        unsigned int mask;
        int clicked;
        unsigned int after;
        const char* status;
    };
    // A click flips the bit of its type and leaves the others alone; -1 clears the whole mask.
    // Turning off the last type, as in the row for 15, leaves 0, which reads as every sound and
    // not as none. The status names types by bit number, so OTHER stands first there, unlike in
    // the chip row.
    const Case cases[] = {
        { 0, 1, 1u << 1, "SHORE  |  ONLY KICK   (CURRENT AND HUELLA STAY ON THESE)" },
        { 1u << 1, 11, 1u << 1 | 1u << 11, "SHORE  |  ONLY KICK + PAD   (CURRENT AND HUELLA STAY ON THESE)" },
        { 1u << 1 | 1u << 11, 1, 1u << 11, "SHORE  |  ONLY PAD   (CURRENT AND HUELLA STAY ON THESE)" },
        { 1u << 11, 0, 1u << 0 | 1u << 11, "SHORE  |  ONLY OTHER + PAD   (CURRENT AND HUELLA STAY ON THESE)" },
        { 1u << 1 | 1u << 11, -1, 0, "SHORE  |  EVERY SOUND   (CURRENT AND HUELLA STAY ON THESE)" },
        { 1u << 15, 15, 0, "SHORE  |  EVERY SOUND   (CURRENT AND HUELLA STAY ON THESE)" },
    };
    for (const auto& c : cases)
    {
        const auto after = clickedTypeMask (c.mask, c.clicked);
        EXPECT_EQ (after, c.after) << c.mask << " " << c.clicked;
        EXPECT_EQ (typeFilterStatus (after), c.status);
    }
}
