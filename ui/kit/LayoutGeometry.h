#pragma once

// Where pages, sections and the small containers put their children, as plain
// functions of sizes and counts. All in the container's own coordinates.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace vell::brisanca::ui
{
// Sections stacked from the top with gaps of 8; what no longer fits gets 0.
std::vector<juce::Rectangle<int>> pageLayout (int width, int height, const std::vector<int>& sectionHeights);

// Header items of a section laid from the right edge leftwards, first item
// rightmost. A width below 0 takes the default width.
std::vector<juce::Rectangle<int>> headerLayout (int sectionWidth, const std::vector<int>& itemWidths);

// One body cell of a section: an empty column, a widget filling its cell, a
// 24-pixel control (chips and buttons), or a scope (which takes the whole row
// when it is alone in it).
struct Cell
{
    enum Kind
    {
        gap,
        fill,
        control,
        scope,
    };
    Kind kind = fill;
    int span = 1;
};

// The bounds of every body cell, row by row (empty for gaps).
std::vector<std::vector<juce::Rectangle<int>>> bodyLayout (int sectionWidth, int sectionHeight,
                                                           const std::vector<std::vector<Cell>>& rows, int minColumns);

// Section number badge text: "01", "09", "10", "123"; empty for 0.
juce::String sectionNumber (int number);

// The PLAYER page: its first section, the three layer tabs, and the area the
// layer sections share.
struct PlayerPageLayout
{
    juce::Rectangle<int> first;
    std::array<juce::Rectangle<int>, 3> tabs;
    juce::Rectangle<int> layers;
};
PlayerPageLayout playerPageLayout (int width, int height, int firstHeight);

// Widgets stacked from the top, each in an equal slot.
std::vector<juce::Rectangle<int>> stackLayout (int width, int height, int count);

// Buttons side by side at equal widths with gaps of 4.
std::vector<juce::Rectangle<int>> buttonRowLayout (int width, int height, int count);
} // namespace vell::brisanca::ui
