#pragma once

// The SHORE map's type chips: which chips a shore shows, and what a click on
// one does to the type filter and says on the status line.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace vell::brisanca::ui
{
struct TypeChip
{
    juce::String label;
    int type = -1; // -1 = ALL
    juce::Colour colour;
    bool on = false;
};

// ALL, then each type 1..15 that has stones with its count, then OTHER when
// untyped stones exist; a chip is on when `mask` holds its type (ALL: no filter).
std::vector<TypeChip> typeChipList (const std::array<int, 16>& counts, unsigned int mask);

// The filter after a click on the chip of `type`: ALL clears it, a type toggles.
unsigned int clickedTypeMask (unsigned int mask, int type);

// The status line of a filter.
juce::String typeFilterStatus (unsigned int mask);
} // namespace vell::brisanca::ui
