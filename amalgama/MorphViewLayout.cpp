/*
 * Works out the view's pixel rectangles from its width, and the positions and styles the painter
 * draws with. The circle box and the first mode button that getMorphViewLayout places are what
 * getMorphExplanationBoxes is then given, and a MorphCircle made from that box carries plane
 * points into the view for getMorphTimePoint. Results depend on the arguments and the object
 * alone, so nothing is kept between calls.
 */
#include "amalgama/MorphViewLayout.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca
{
MorphViewLayout getMorphViewLayout (int width)
{
    MorphViewLayout l;
    for (int i = 0; i < 8; ++i)
    {
        // Rows repeat every 42 px and are 38 high, which leaves 4 px between them: row 7 spans 298
        // to 336, just above the buttons at 338.
        l.slotRects[(size_t) i] = { 0, 4 + 42 * i, 560, 38 };
        l.laneRects[(size_t) i] = { 30, 6 + 42 * i, 446, 34 };
        l.takeOutButtons[(size_t) i] = { 526, 11 + 42 * i, 26, 22 };
    }
    // Centres the 214 px circle in the column from x 584 to the right edge, as 798 is 584 + 214.
    // At width 1000 it starts at 685, with 101 px free on each side.
    l.circleBox = { (width - 798) / 2 + 584, 4, 214, 214 };

    const auto row = [] (auto& buttons, int y, int b)
    {
        for (size_t i = 0; i < buttons.size(); ++i)
            buttons[i] = { 658 + (int) i * (b + 4), y, b, 24 };
    };
    // The subtracted number is the left start 658 plus the 4 px gaps, three for four buttons, so
    // 670. At width 1000 a mode button is 82 wide and the row ends at 998; the remainder stays on
    // the right.
    row (l.modeButtons, 228, (width - 670) / 4);
    row (l.curveButtons, 260, (width - 674) / 5);
    row (l.alignButtons, 292, (width - 666) / 3);

    l.hybridStrip = { 0, 368, width, 82 };
    l.dragZone = { width - 168, 340, 168, 22 };
    l.useButton = { width - 230, 338, 56, 26 };
    l.listenButton = { l.useButton.getX() - 84, 338, 78, 26 };
    return l;
}

MorphExplanationBoxes getMorphExplanationBoxes (juce::Rectangle<int> b, int mx, int width)
{
    const int bh = (b.getHeight() - 12) / 2;
    const int rightX = b.getRight() + 8;
    const int rightW = width - b.getRight() - 8;
    return { { mx - 74, b.getY() + 6, b.getX() - mx + 66, bh },
             { rightX, b.getY() + 6, rightW, bh },
             { rightX, b.getY() + 6 + bh, rightW, b.getHeight() - 12 - bh } };
}

MorphCircle::MorphCircle (juce::Rectangle<int> box)
    : centre (box.toFloat().getCentre()), halfSize ((float) box.getWidth() / 2.0f)
{
}

float MorphLane::position (float x) const
{
    // A lane without width divides by 1 instead of 0.
    return std::clamp ((x - (float) lane.getX()) / (float) std::max (lane.getWidth(), 1), 0.0f, 1.0f);
}

bool MorphLane::widenedContains (juce::Point<float> p) const
{
    return p.x >= (float) lane.getX() - 4.0f && p.x < (float) lane.getRight() + 4.0f && p.y >= (float) lane.getY()
           && p.y < (float) lane.getBottom();
}

juce::Point<float> getMorphTimePoint (const MorphCircle& circle, juce::Point<float> p, bool others, int curve, float factor)
{
    if (! others || clampMorphCurve (curve) == MorphCurve::fixed)
        return p;
    const auto a = circle.toView (morphRestPoint);
    return a + (p - a) * factor;
}

juce::Point<float> getMorphSparkCentre (juce::Rectangle<int> target, int stripHeight, float position, float pitch, float age)
{
    const auto r = target.toFloat();
    return { r.getX() + position * r.getWidth(),
             (float) (target.getY() + target.getHeight() / 2) - 0.45f * r.getHeight() * std::clamp (pitch / 24.0f, -1.0f, 1.0f)
                 - 18.0f * age * r.getHeight() / (float) std::max (stripHeight, 1) };
}

MorphSpoke getMorphSpoke (int mode, int slot, float v, int weaveNow, float animTime)
{
    // The default case keeps these values. The others replace only some of them, so a field left
    // unset there still follows v.
    MorphSpoke s { 0.55f * v + 0.35f, 4.0f * v + 1.5f, 4.0f * v + 3.5f, 0.8f * v + 0.35f, 6 };
    const bool isA = slot == 0;
    switch (clampMorphMode (mode))
    {
        case MorphMode::cross:
            if (isA)
            {
                s.dots = 0;
                s.thickness = 5.0f;
                s.alpha = 0.55f + 0.25f * std::sin (5.0f * animTime);
            }
            else
            {
                s.dots = 10;
                s.speed = 0.9f;
                s.dot = 2.6f;
            }
            break;
        case MorphMode::swap:
            if (isA)
            {
                s.dots = 12;
                s.speed = 1.6f;
                s.dot = 2.4f;
                s.thickness = 1.0f;
            }
            else
            {
                s.dots = 2;
                s.speed = 0.25f;
                s.dot = 6.0f;
                s.thickness = 4.0f * v + 5.0f;
            }
            break;
        case MorphMode::weave:
            if (slot == weaveNow)
            {
                s.dots = 6;
                s.dot = 5.5f;
                s.thickness = 4.0f;
                s.alpha = 1.0f;
            }
            else
            {
                s.dots = 0;
                s.thickness = 0.8f;
                s.alpha = 0.15f;
            }
            break;
        default:
            break;
    }
    return s;
}
} // namespace vell::brisanca
