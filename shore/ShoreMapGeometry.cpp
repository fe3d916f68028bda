/*
 * Converts between view pixels and map units and lays out the map's buttons, labels and type
 * chips. The functions keep no state and work from the view size passed in, so painting and hit
 * tests agree when both pass the same size. mapArea is the base: mapPoint, mapPosition and
 * inPointerArea derive from it, and stoneAt measures distances to the points mapPoint returns.
 */
#include "shore/ShoreMapGeometry.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca::ui
{
juce::Rectangle<float> mapArea (int w, int h)
{
    return { 28.0f, 102.0f, (float) std::max (0, w - 56), (float) std::max (0, h - 148) };
}

juce::Point<float> mapPoint (int w, int h, float x, float y)
{
    const auto map = mapArea (w, h);
    return { 28.0f + x * map.getWidth(), map.getBottom() - y * map.getHeight() };
}

juce::Point<float> mapPosition (int w, int h, juce::Point<float> p)
{
    const auto map = mapArea (w, h);
    // A map side of zero gives 0 here instead of a division by zero.
    const auto part = [] (float offset, float size) { return size > 0.0f ? juce::jlimit (0.0f, 1.0f, offset / size) : 0.0f; };
    return { part (p.x - 28.0f, map.getWidth()), part (map.getBottom() - p.y, map.getHeight()) };
}

bool inPointerArea (int w, int h, juce::Point<float> p)
{
    const auto map = mapArea (w, h);
    return p.x >= 18.0f && p.y >= 92.0f && p.x < 38.0f + map.getWidth() && p.y < 112.0f + map.getHeight();
}

ShoreMapButtons shoreMapButtons (int w, int h)
{
    auto row = juce::Rectangle<int> (12, 10, std::max (0, w - 24), std::max (0, h - 20));
    row = row.withHeight (std::max (0, std::min (24, h - 20)));

    ShoreMapButtons buttons;
    buttons.folder = row.removeFromRight (78);
    row.removeFromRight (6);
    buttons.mine = row.removeFromRight (64);
    row.removeFromRight (6);
    buttons.current = row.removeFromRight (92);
    return buttons;
}

bool passesTypeFilter (unsigned int typeMask, int type)
{
    // The range test comes before the shift, because shifting a 32-bit value by a negative count
    // or by 32 and more is undefined.
    return typeMask == 0 || (type >= 0 && type < 32 && (typeMask & (1u << type)) != 0);
}

int stoneAt (const juce::Array<Shore::Stone>& stones, int w, int h, unsigned int typeMask, juce::Point<float> p)
{
    // Distances stay squared, which saves a square root per stone; the limit shrinks to the best
    // distance found so far.
    float best = 22.0f * 22.0f;
    int hit = -1;
    for (int i = 0; i < stones.size(); ++i)
    {
        const auto& stone = stones.getReference (i);
        if (! passesTypeFilter (typeMask, stone.type))
            continue;

        const auto d2 = mapPoint (w, h, stone.x, stone.y).getDistanceSquaredFrom (p);
        if (d2 < best)
        {
            best = d2;
            hit = i;
        }
    }
    return hit;
}

float dotDiameter (float seconds)
{
    // The square root lets short sounds differ more than long ones: 2 s gives sqrt (0.25) = 0.5
    // and so 4.25 px, half of the growth.
    return 2.5f + 3.5f * std::min (1.0f, std::sqrt (std::max (0.0f, seconds) / 8.0f));
}

juce::Rectangle<float> labelArea (int w, int h, juce::Point<float> p)
{
    const auto view = juce::Rectangle<float> ((float) w, (float) h);
    // The size is limited to the view first, so that the box can fit when it is moved inside.
    return juce::Rectangle<float> (p.x + 10.0f, p.y - 20.0f, std::min (300.0f, (float) w), std::min (16.0f, (float) h))
        .constrainedWithin (view);
}

std::vector<juce::Rectangle<float>> chipBoxes (const std::vector<float>& labelWidths, int w)
{
    std::vector<juce::Rectangle<float>> boxes;
    boxes.reserve (labelWidths.size());
    float x = 14.0f, y = 40.0f;
    for (const auto labelWidth : labelWidths)
    {
        const float width = std::ceil (labelWidth) + 12.0f;
        // With w = 200 the row ends at 186. Three labels of 50.2 px make chips 63 px wide at x =
        // 14, 81 and 148; the third would end at 211, so it moves to (14, 62).
        if (x + width > (float) w - 14.0f)
        {
            if (y > 40.0f)
            {
                // The empty box keeps the result in step with the labels by index, and x stays put
                // for the next chip.
                boxes.emplace_back();
                continue;
            }
            x = 14.0f;
            y += 22.0f;
        }
        boxes.emplace_back (x, y, width, 18.0f);
        x += width + 4.0f;
    }
    return boxes;
}
} // namespace vell::brisanca::ui
