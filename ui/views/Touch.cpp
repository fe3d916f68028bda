/*
 * Turns mouse events into calls on the zones. A press picks the active zone and resets the drag,
 * movement locks an axis and feeds the zone's drag callback, and release ends the parameter
 * gestures that set() opened. The wheel runs that whole path in one call. hovered and active point
 * into `zones`, so the vector must not be changed while either is in use.
 */
#include "ui/views/Touch.h"

#include <algorithm>
#include <cmath>

namespace vell::anima
{
Touch::Touch (juce::Component& v) : view (v) {}

Zone* Touch::zoneAt (juce::Point<float> p)
{
    for (auto& zone : zones)
        if (zone.hit && zone.hit (p))
            return &zone;
    return nullptr;
}

void Touch::hover (juce::Point<float> p)
{
    auto* zone = zoneAt (p);
    view.setMouseCursor (zone != nullptr ? juce::MouseCursor ((juce::MouseCursor::StandardCursorType) zone->cursor)
                                         : juce::MouseCursor::NormalCursor);
    if (zone != hovered)
    {
        hovered = zone;
        view.repaint();
    }
}

void Touch::exit()
{
    // While a zone is being dragged it stays hovered, even when the pointer leaves the view.
    if (active == nullptr && hovered != nullptr)
    {
        hovered = nullptr;
        view.repaint();
    }
}

void Touch::down (juce::Point<float> p)
{
    active = hovered = zoneAt (p);
    worded = false;
    drag = {};
    drag.start = p;
    if (active != nullptr && active->press)
        active->press (p);
}

void Touch::dragTo (const juce::MouseEvent& e)
{
    if (active == nullptr || e.mods.isRightButtonDown() || e.mods.isCtrlDown())
        return;

    // The factor applies to the whole offset since the press: 40 pixels with Shift held count as
    // 10 at the default `fine`.
    const auto scale = e.mods.isShiftDown() ? fine : 1.0f;
    const auto moved = e.getOffsetFromDragStart();
    const juce::Point<float> offset ((float) moved.x * scale, (float) moved.y * scale);

    // The axis is chosen once per press, after a small dead distance, and then kept until the next
    // press.
    if (drag.axis == 0)
    {
        const auto d = offset.getDistanceFromOrigin();
        if (active->mode == 1)
        {
            if (d < 5.0f)
                return;
            // Sideways must clearly win: (7, 4) gives axis 2 because 7 is over 5.6, while (5, 4)
            // gives axis 1.
            drag.axis = std::abs (offset.x) > 1.4f * std::abs (offset.y) ? 2 : 1;
        }
        else
        {
            if (d < 2.0f)
                return;
            drag.axis = 1;
        }
        worded = true;
        if (onHint && active->label)
            onHint (active->label (drag.axis));
    }

    drag.offset = offset;
    drag.point = drag.start + offset;
    drag.fromWheel = false;
    if (active->drag)
        active->drag (drag, *this);
}

void Touch::up (juce::Point<float> p)
{
    endGestures();
    active = nullptr;
    hovered = zoneAt (p);
}

void Touch::wheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& details)
{
    const auto p = e.position;
    auto* zone = zoneAt (p);
    if (zone == nullptr || ! zone->drag)
        return;

    Drag step;
    step.start = step.point = p;
    // The sign makes a positive deltaY an upward drag: 0.1 becomes -6 pixels at the default step.
    step.offset = { 0.0f, -details.deltaY * wheelStep * (e.mods.isShiftDown() ? fine : 1.0f) };
    step.axis = 1;
    step.fromWheel = true;

    // Press runs before drag, as with the mouse, so whatever it records is there for the drag
    // callback.
    if (zone->press)
        zone->press (p);
    if (onHint && zone->label)
        onHint (zone->label (1));
    zone->drag (step, *this);
    // A wheel step has no release, so its gestures are closed here.
    endGestures();
    view.repaint();
}

void Touch::doubleClick (juce::Point<float> p)
{
    if (onDoubleClick && zoneAt (p) != nullptr)
        onDoubleClick();
}

void Touch::set (juce::RangedAudioParameter* parameter, float value)
{
    if (parameter == nullptr)
        return;
    if (std::find (touched.begin(), touched.end(), parameter) == touched.end())
    {
        touched.push_back (parameter);
        parameter->beginChangeGesture();
    }
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void Touch::endGestures()
{
    for (auto* parameter : touched)
        parameter->endChangeGesture();
    touched.clear();
    word.clear();
    worded = false;
}
} // namespace vell::anima
