/*
 * Splits given sizes into child rectangles by handing out space from one edge and tracking what
 * remains. Requests and gaps are generally capped by that remainder, so crowded children shrink
 * instead of running past the container. The functions share no state, and the vectors they return
 * follow the order of their input, so callers can match bounds to children by index.
 */
#include "ui/kit/LayoutGeometry.h"

#include <algorithm>

namespace vell::brisanca::ui
{
std::vector<juce::Rectangle<int>> pageLayout (int width, int height, const std::vector<int>& sectionHeights)
{
    std::vector<juce::Rectangle<int>> bounds;
    juce::Rectangle<int> free (0, 0, width, height);
    for (const int h : sectionHeights)
    {
        // A section that fits in part is shortened: heights 40, 40, 40 in a page 100 high give
        // tops 0, 48, 96 and heights 40, 40, 4.
        bounds.push_back (free.removeFromTop (std::min (h, free.getHeight())));
        free.removeFromTop (std::min (8, free.getHeight()));
    }
    return bounds;
}

std::vector<juce::Rectangle<int>> headerLayout (int sectionWidth, const std::vector<int>& itemWidths)
{
    const int w = std::max (sectionWidth - 16, 0);
    // At section width 316, w is 300: a lone item defaults to 150, and two or more to 100 each.
    const int fallback = itemWidths.size() >= 2 ? std::min (w / 3, 120) : std::min (w / 2, 150);
    std::vector<juce::Rectangle<int>> bounds;
    int rest = w;
    for (const int asked : itemWidths)
    {
        const int wk = std::min (asked >= 0 ? asked : fallback, rest);
        rest -= wk;
        // `rest` is the free width left of this item, so it is also the item's offset. With w =
        // 300 and two items 100 wide, x is 208, then 102, which leaves the gap of 6.
        bounds.emplace_back (8 + rest, 7, wk, 21);
        rest -= std::min (6, rest);
    }
    return bounds;
}

std::vector<std::vector<juce::Rectangle<int>>> bodyLayout (int sectionWidth, int sectionHeight,
                                                           const std::vector<std::vector<Cell>>& rows, int minColumns)
{
    const int w = std::max (sectionWidth - 16, 0);
    const int innerHeight = std::max (sectionHeight - 8, 0);
    // The strip at the top is kept for the header items, so the rows start at y = 30 when the
    // height allows it.
    const int strip = std::min (26, innerHeight);
    std::vector<std::vector<juce::Rectangle<int>>> bounds;
    if (rows.empty())
        return bounds;

    const int bodyHeight = innerHeight - strip;
    // Whole-pixel division: a section 134 high leaves 100 for the body, so three rows get 33 each
    // and one pixel stays unused at the bottom.
    const int rowHeight = bodyHeight / (int) rows.size();
    int y = 4 + strip, freeHeight = bodyHeight;

    for (const auto& row : rows)
    {
        const int rh = std::min (rowHeight, freeHeight);
        auto& cells = bounds.emplace_back();

        if (row.size() == 1 && row.front().kind == Cell::scope)
            cells.emplace_back (8, y, w, rh);
        else
        {
            // A short row still uses `minColumns`, which keeps columns aligned between rows: two
            // cells with w = 300 and a minimum of 4 are 75 wide each. Spans do not add columns; an
            // overlong one is cut to the width left.
            const int columns = std::max (minColumns, (int) row.size());
            const int cw = w / std::max (columns, 1);
            int x = 8, freeWidth = w;
            for (const auto& cell : row)
            {
                const int cellWidth = std::min (cell.kind == Cell::gap ? cw : std::max (cell.span, 1) * cw, freeWidth);
                // An empty rectangle holds the gap's place, so indices in `bounds` still match
                // those in `rows`.
                if (cell.kind == Cell::gap)
                    cells.emplace_back();
                else if (cell.kind == Cell::control)
                    cells.emplace_back (x + 4, y + (rh - 24) / 2, std::max (cellWidth - 8, 0), 24);
                else
                    cells.emplace_back (x, y, cellWidth, rh);
                x += cellWidth;
                freeWidth -= cellWidth;
            }
        }
        y += rh;
        freeHeight -= rh;
    }
    return bounds;
}

juce::String sectionNumber (int number)
{
    return number >= 1 ? juce::String (number).paddedLeft ('0', 2) : juce::String();
}

PlayerPageLayout playerPageLayout (int width, int height, int firstHeight)
{
    PlayerPageLayout layout;
    juce::Rectangle<int> free (0, 0, width, height);
    layout.first = free.removeFromTop (std::min (firstHeight, free.getHeight()));
    free.removeFromTop (std::min (6, free.getHeight()));
    const auto tabRow = free.removeFromTop (std::min (22, free.getHeight()));

    // Width 301 gives 100 per tab: they start at 2, 102 and 202, are 96 wide, and one pixel
    // remains at the right.
    const int third = width / 3;
    int x = 0;
    for (auto& tab : layout.tabs)
    {
        const int wk = std::min (third, width - x);
        tab = { x + 2, tabRow.getY(), std::max (wk - 4, 0), tabRow.getHeight() };
        x += wk;
    }

    free.removeFromTop (std::min (4, free.getHeight()));
    layout.layers = free;
    return layout;
}

std::vector<juce::Rectangle<int>> stackLayout (int width, int height, int count)
{
    std::vector<juce::Rectangle<int>> bounds;
    const juce::Rectangle<int> area (2, 6, std::max (width - 4, 0), std::max (height - 12, 0));
    const int slot = area.getHeight() / std::max (count, 1);
    // Caps the widget at 24 high however tall its slot. Height 112 with three widgets gives slots
    // of 33, so the tops are 10, 43 and 76.
    const int itemHeight = std::min (slot, 28) - 4;
    int top = area.getY(), freeHeight = area.getHeight();
    for (int i = 0; i < count; ++i)
    {
        const int sh = std::min (slot, freeHeight);
        bounds.emplace_back (2, top + (sh - itemHeight) / 2, area.getWidth(), std::max (itemHeight, 0));
        top += sh;
        freeHeight -= sh;
    }
    return bounds;
}

std::vector<juce::Rectangle<int>> buttonRowLayout (int width, int height, int count)
{
    std::vector<juce::Rectangle<int>> bounds;
    // n buttons have n - 1 gaps: width 308 for three gives (308 - 12 + 4) / 3 = 100, placed at 0,
    // 104 and 208.
    const int bw = (width - 4 * count + 4) / std::max (count, 1);
    int x = 0, freeWidth = width;
    for (int i = 0; i < count; ++i)
    {
        const int cell = std::min (bw, freeWidth);
        bounds.emplace_back (x, 0, cell, height);
        x += cell;
        freeWidth -= cell;
        const int gap = std::min (4, freeWidth);
        x += gap;
        freeWidth -= gap;
    }
    return bounds;
}
} // namespace vell::brisanca::ui
