/*
 * Works out where the player views put things and what a pointer position or drag means there. The
 * functions hold no state: a view computes a layout from its size, then passes it on for boxes and
 * hit tests, so drawing and pointing agree as long as both use the same size. Drag functions take
 * the values from the start of the drag and return the new whole value.
 */
#include "ui/views/PlayerGeometry.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca::ui
{
ChordLayout chordLayout (int chords, float width, float height)
{
    ChordLayout layout;
    chords = std::max (chords, 1);
    layout.rows = chords < 9 ? 1 : 2;
    // Rounded up, so an odd chord goes to the upper row: 9 chords make rows of 5 and 4. The count
    // is at least 1 here, which keeps the divisions below valid.
    layout.perRow = layout.rows == 1 ? chords : (chords + 1) / 2;
    layout.cellWidth = (width - 6.0f) / (float) layout.perRow;
    layout.cellHeight = (height - 6.0f) / (float) layout.rows;
    layout.fontHeight = layout.rows == 1 ? 15.0f : 13.0f;
    return layout;
}

juce::Rectangle<float> chordBox (const ChordLayout& layout, int k)
{
    const int column = k % layout.perRow;
    const int row = k / layout.perRow;
    // Boxes are 3 px smaller than their cells, which leaves a 3 px gap between them. With 5 per
    // row, k = 5 is the first box of the second row.
    return { 4.5f + (float) column * layout.cellWidth, 4.5f + (float) row * layout.cellHeight,
             std::max (layout.cellWidth - 3.0f, 0.0f), std::max (layout.cellHeight - 3.0f, 0.0f) };
}

double loopPosition (double playheadBeat, double lengthBeats, bool playing)
{
    if (! playing || ! (lengthBeats > 0.0))
        return -1.0;
    // floor wraps positions before zero as well: in a loop of 16 beats, 18 gives 2 and -1 gives
    // 15.
    return playheadBeat - std::floor (playheadBeat / lengthBeats) * lengthBeats;
}

RingsGeometry ringsGeometry (float width, float height)
{
    RingsGeometry g;
    // A view of 300 by 160 gives R 80, centre (82, 80), outer 72, list from x 168 and rows 36
    // high. Below 16 px high, outer is negative.
    g.R = std::min (0.55f * width, height) / 2.0f;
    g.centre = { 2.0f + g.R, height / 2.0f };
    g.outer = g.R - 8.0f;
    g.listX = 2.0f * g.R + 8.0f;
    g.rowHeight = (height - 16.0f) / 4.0f;
    return g;
}

int ringAt (const RingsGeometry& g, float x, float y)
{
    const float e = g.centre.getDistanceFrom ({ x, y });
    // Just over half the ring spacing of 0.2 outer, so there is no dead band between neighbouring
    // rings. A negative outer makes this negative, and no ring matches.
    const float tolerance = 0.11f * g.outer;
    int best = -1;
    float bestDistance = 0.0f;
    for (int r = 0; r < 4; ++r)
    {
        const float d = std::abs (e - g.ringRadius (r));
        if (best < 0 || d < bestDistance)
        {
            best = r;
            bestDistance = d;
        }
    }
    if (bestDistance < tolerance)
        return best;
    // Above the first row or below the last, the nearest row is taken.
    if (x >= g.listX && g.rowHeight > 0.0f)
        return std::clamp ((int) ((y - 8.0f) / g.rowHeight), 0, 3);
    return -1;
}

int ringSteps (float steps)
{
    const int n = juce::roundToInt (steps);
    return n < 2 ? 1 : n;
}

int rotateAfterDrag (float angle, int steps, int startRotate)
{
    const float twoPi = juce::MathConstants<float>::twoPi;
    // Brings the angle within half a turn either way, so a drag across the atan2 seam does not
    // jump: -270 degrees becomes 90.
    const float a = angle - twoPi * std::round (angle / twoPi);
    steps = std::max (steps, 1);
    const int turned = juce::roundToInt ((float) steps * a / twoPi) + startRotate;
    // The second modulo lifts negative results. With 16 steps, a quarter turn from 14 gives 18, so
    // 2; -3 gives 13.
    return std::min (((turned % steps) + steps) % steps, 31);
}

int pulsesAfterDrag (float startY, float y, int startPulses, int steps)
{
    return std::clamp (juce::roundToInt ((startY - y) * 0.125f) + startPulses, 0, steps);
}

EnvelopeShape envelopeShape (float attack, float decay, float sustain, float release, float width, float bottom)
{
    // The logarithm keeps short times visible beside long ones. Sustain has a fixed share, log 9,
    // equal to that of a time of 0.4: with three times of 0.4, each segment gets a quarter of the
    // width.
    const float a = std::log (1.0f + 20.0f * attack);
    const float d = std::log (1.0f + 20.0f * decay);
    const float s = std::log (9.0f);
    const float r = std::log (1.0f + 20.0f * release);
    const float total = std::max (a + d + s + r, 0.001f);
    EnvelopeShape shape;
    shape.x1 = 10.0f + width * a / total;
    shape.x2 = shape.x1 + width * d / total;
    shape.x3 = shape.x2 + width * s / total;
    shape.x4 = 10.0f + width;
    shape.sustainY = bottom - sustain * (bottom - 8.0f);
    return shape;
}
} // namespace vell::brisanca::ui
