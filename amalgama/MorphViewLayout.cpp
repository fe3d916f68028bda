#include "amalgama/MorphViewLayout.h"

#include <algorithm>

namespace vell::brisanca
{
MorphViewLayout getMorphViewLayout (int width)
{
    MorphViewLayout l;
    for (int i = 0; i < 8; ++i)
    {
        l.slotRects[(size_t) i] = { 0, 4 + 42 * i, 560, 38 };
        l.laneRects[(size_t) i] = { 30, 6 + 42 * i, 446, 34 };
        l.takeOutButtons[(size_t) i] = { 526, 11 + 42 * i, 26, 22 };
    }
    l.circleBox = { (width - 798) / 2 + 584, 4, 214, 214 };

    const auto row = [] (auto& buttons, int y, int b)
    {
        for (size_t i = 0; i < buttons.size(); ++i)
            buttons[i] = { 658 + (int) i * (b + 4), y, b, 24 };
    };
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
    return std::clamp ((x - (float) lane.getX()) / (float) std::max (lane.getWidth(), 1), 0.0f, 1.0f);
}

bool MorphLane::widenedContains (juce::Point<float> p) const
{
    return p.x >= (float) lane.getX() - 4.0f && p.x < (float) lane.getRight() + 4.0f && p.y >= (float) lane.getY()
           && p.y < (float) lane.getBottom();
}
} // namespace vell::brisanca
