#include "ui/editor/PlayerLayouts.h"

namespace vell::brisanca::ui
{
namespace
{
// Cuts pieces off a body: rows from the top, cells from the left of a row.
struct Cutter
{
    int w, h, y = 0;

    void gap (int g) { y += juce::jmin (g, h - y); }
    int row (int height) const { return juce::jmin (height, h - y); }
};

// Cells of the given widths (each no wider than what is left) from x 0, with
// gaps of at most `gap` between them; the last takes the rest when `restLast`.
template <size_t N>
std::array<juce::Rectangle<int>, N> cells (int w, int y, int height, const std::array<int, N>& widths, int gap,
                                           bool restLast)
{
    std::array<juce::Rectangle<int>, N> out;
    int x = 0;
    for (size_t i = 0; i < N; ++i)
    {
        if (i > 0)
            x += juce::jmin (gap, w - x);
        const int width = restLast && i == N - 1 ? w - x : juce::jmin (w - x, widths[i]);
        out[i] = { x, y, width, height };
        x += width;
    }
    return out;
}

// A cell inset by `inset` on the left and the right; no width when too narrow.
juce::Rectangle<int> insetCell (juce::Rectangle<int> cell, int inset)
{
    const int width = cell.getWidth() > 2 * inset ? cell.getWidth() - 2 * inset : 0;
    return { cell.getX() + inset, cell.getY(), width, cell.getHeight() };
}
} // namespace

ChordsCells chordsCells (int w, int h)
{
    ChordsCells c;
    Cutter cut { w, h };
    c.strip = { 0, 0, w, cut.row (100) };
    cut.y += c.strip.getHeight();
    cut.gap (6);

    const auto first = cells<3> (w, cut.y, cut.row (24), { w * 46 / 100, w * 28 / 100, 0 }, 4, true);
    c.style = first[0];
    c.voicing = first[1];
    c.size = first[2];
    cut.y += first[0].getHeight();
    cut.gap (6);

    const auto second = cells<3> (w, cut.y, cut.row (24), { w * 33 / 100, w * 33 / 100, 0 }, 4, true);
    c.length = second[0];
    c.count = second[1];
    c.newButton = second[2];
    cut.y += second[0].getHeight();
    cut.gap (4);

    c.knobs = cells<5> (w, cut.y, cut.row (84), { w / 5, w / 5, w / 5, w / 5, w / 5 }, 0, false);
    cut.y += c.knobs[0].getHeight();
    cut.gap (6);

    const auto columns = cells<3> (w, cut.y, cut.row (24), { w / 3, w / 3, w / 3 }, 0, false);
    for (size_t i = 0; i < 3; ++i)
        c.pills[i] = insetCell (columns[i], 3);
    return c;
}

EuclidCells euclidCells (int w, int h)
{
    EuclidCells c;
    Cutter cut { w, h };
    c.rings = { 0, 0, w, cut.row (190) };
    cut.y += c.rings.getHeight();
    cut.gap (4);

    const int l = w / 5;
    c.ringKnobs = cells<4> (w, cut.y, cut.row (84), { l, l, l, l }, 0, false);
    c.chance = { w - juce::jmin (w, l), cut.y, juce::jmin (w, l), cut.row (84) };
    cut.y += c.chance.getHeight();
    cut.gap (4);

    const int height = cut.row (24);
    const int b = juce::jmin (w, w * 55 / 100);
    const int cell = b / 4;
    const auto pillCells = cells<4> (b, cut.y, height, { cell, cell, cell, cell }, 0, false);
    for (size_t i = 0; i < 4; ++i)
        c.pills[i] = insetCell (pillCells[i], 2);
    const int gap = juce::jmin (w - b, 6);
    c.rate = { b + gap, cut.y, (w - b) - gap, height };
    return c;
}

RemolinoCells remolinoCells (int w, int h)
{
    RemolinoCells c;
    Cutter cut { w, h };
    c.vortex = { 0, 0, w, cut.row (210) };
    cut.y += c.vortex.getHeight();
    cut.gap (4);
    c.knobs = cells<5> (w, cut.y, cut.row (84), { w / 5, w / 5, w / 5, w / 5, w / 5 }, 0, false);
    return c;
}
} // namespace vell::brisanca::ui
