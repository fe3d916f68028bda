// The wall's touch zones and its mouse: zone gestures as named undo steps,
// the read head and the START/END handles, MIDI learn and FREEZE.

#include "ui/views/Wall.h"

#include "engine/BrisancaEngine.h"
#include "engine/Capitals.h"
#include "processor/VellBrisancaProcessor.h"
#include "ui/kit/MidiMenu.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca::ui
{
namespace
{
constexpr float handleReach = 7.0f; // how near a press must be to a START or END handle

using Cursor = juce::MouseCursor::StandardCursorType;

// The head and the handles may move at the press itself, before the editor
// sees the press and opens its step: like a control's attachment, the press
// opens its own step first, so the move never joins the step before.
void beginHeadGesture (VellBrisancaProcessor& processor, int index)
{
    processor.recordParameterChanges();
    processor.undoManager.beginNewTransaction();
    // The gesture stays open until mouseUp ends it for the parameter that headDrag names.
    processor.params[(size_t) index]->beginChangeGesture();
}
} // namespace

float Wall::plain (int index) const { return processor.rawValues[(size_t) index]->load(); }

float Wall::normalised (int index) const { return processor.params[(size_t) index]->getValue(); }

// Widened by 4 pixels up and down so that handles at 0 and 1, on the strip's very ends, can be
// caught from just outside.
juce::Rectangle<float> Wall::stripGrab() const { return stripArea.expanded (6.0f, 4.0f); }

juce::Rectangle<float> Wall::wallGrab() const { return wallArea.expanded (24.0f, 4.0f); }

float Wall::wallPositionAt (float y) const { return wallPosition (geometry(), y); }

void Wall::setZoneValue (int index, float value)
{
    auto* parameter = processor.params[(size_t) index];
    // The clamped 0..1 value is converted to the parameter's own units for touch.set; the word is
    // built afterwards so that it shows the new value.
    touch.set (parameter, parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value)));
    touch.word = inCapitals (parameter->getName (24)) + "  " + parameter->getCurrentValueAsText();
}

void Wall::moveHeadBy (float offsetY)
{
    // The offset counts from the press, not from the last drag event, so the start point is turned
    // into pixels, moved and mapped back. A zoomed view therefore moves the head less per pixel.
    const auto u = wallPositionAt (wallY (geometry(), pressValue) + offsetY);
    // START may lie after END, so the window is sorted first.
    const auto lo = std::min (plain (P::start), plain (P::end)), hi = std::max (plain (P::start), plain (P::end));
    const auto held = juce::jlimit (lo, hi, u);
    auto* position = processor.params[P::position];
    // POSITION is the place inside the window: with a window of 0.2 to 0.6, a head held at 0.3
    // gives 0.1 / 0.4 = 0.25. The floor of 0.002 avoids a division by zero when START equals END.
    touch.set (position, juce::jlimit (0.0f, 1.0f, (held - lo) / std::max (hi - lo, 0.002f)));
    processor.engine.headMoved = true;
    processor.scrub (processor.root, held);
    // Tells mouseUp and mouseWheelMove that a scrub must be ended once the touch is done.
    scrubbing = true;
    touch.word = "POSITION  " + position->getCurrentValueAsText();
}

// The counterpart of moveHeadBy for presses outside the touch zones: it writes the parameter
// directly, so beginHeadGesture must have run before it. It leaves scrubbing alone, because
// mouseUp ends this scrub by headDrag.
void Wall::setHeadAt (float t)
{
    const auto lo = std::min (plain (P::start), plain (P::end)), hi = std::max (plain (P::start), plain (P::end));
    const auto held = juce::jlimit (lo, hi, t);
    auto* position = processor.params[P::position];
    position->setValueNotifyingHost (position->convertTo0to1 (juce::jlimit (0.0f, 1.0f, (held - lo) / std::max (hi - lo, 0.002f))));
    processor.engine.headMoved = true;
    processor.scrub (processor.root, held);
}

// Each zone's press stores its start value in pressValue, and in pressValue2 where a second
// parameter is dragged; the drag then adds the offset since the press. The lambdas capture this,
// so the zones must not outlive the Wall.
void Wall::buildZones()
{
    const auto hasSound = [this] { return sound != nullptr; };
    const auto param = [this] (int index) { return processor.params[(size_t) index]; };

    vell::anima::Zone crack;
    crack.name = "crack";
    crack.hint = juce::String::fromUTF8 ("MOVE THE CRACK: POSITION  \xc2\xb7  WIDEN IT: SPRAY  \xc2\xb7  DOUBLE-CLICK: FREEZE");
    crack.mode = 1;
    crack.cursor = Cursor::DraggingHandCursor;
    crack.hit = [this, hasSound] (juce::Point<float> p)
    { return hasSound() && crackHit (geometry(), envelope, processor.engine.headPosition.load(), p); };
    crack.press = [this] (juce::Point<float>)
    {
        // The head's place in the sound, not the POSITION parameter, because moveHeadBy works on
        // wall pixels.
        pressValue = processor.engine.headPosition.load();
        pressValue2 = normalised (P::spray);
    };
    crack.drag = [this] (const vell::anima::Drag& d, vell::anima::Touch&)
    {
        if (d.axis == 2)
            setZoneValue (P::spray, pressValue2 + d.offset.x / 250.0f);
        else
            moveHeadBy (d.offset.y);
    };
    crack.label = [] (int axis) { return juce::String (axis == 2 ? "SPRAY" : "POSITION"); };
    crack.param = [param] (int axis) { return param (axis == 2 ? P::spray : P::position); };

    vell::anima::Zone snowZone;
    snowZone.name = "snow";
    snowZone.hint = "THE SNOW RISES OR SINKS: PITCH";
    snowZone.cursor = Cursor::UpDownResizeCursor;
    snowZone.hit = [this, hasSound] (juce::Point<float> p) { return hasSound() && snowHit (geometry(), p); };
    snowZone.press = [this] (juce::Point<float>) { pressValue = normalised (P::grain_pitch); };
    // y grows downwards, so the offset is subtracted: 40 pixels up from 0.5 give 0.75.
    snowZone.drag = [this] (const vell::anima::Drag& d, vell::anima::Touch&)
    { setZoneValue (P::grain_pitch, pressValue - d.offset.y / 160.0f); };
    snowZone.label = [] (int) { return juce::String ("PITCH"); };
    snowZone.param = [param] (int) { return param (P::grain_pitch); };

    vell::anima::Zone aurora;
    aurora.name = "aurora";
    aurora.hint = "THE AURORA: LEVEL";
    aurora.cursor = Cursor::UpDownResizeCursor;
    aurora.hit = [this, hasSound] (juce::Point<float> p) { return hasSound() && auroraHit (geometry(), p); };
    aurora.press = [this] (juce::Point<float>) { pressValue = normalised (P::level); };
    aurora.drag = [this] (const vell::anima::Drag& d, vell::anima::Touch&)
    { setZoneValue (P::level, pressValue - d.offset.y / 140.0f); };
    aurora.label = [] (int) { return juce::String ("LEVEL"); };
    aurora.param = [param] (int) { return param (P::level); };

    vell::anima::Zone whirl;
    whirl.name = "whirl";
    whirl.hint = juce::String::fromUTF8 ("THE WHIRL: THICKER (DENSITY)  \xc2\xb7  WIDER (SIZE)");
    whirl.mode = 1;
    whirl.cursor = Cursor::DraggingHandCursor;
    whirl.hit = [this, hasSound] (juce::Point<float> p) { return hasSound() && whirlHit (geometry(), envelope, p); };
    whirl.press = [this] (juce::Point<float> p)
    {
        // The side of the wall is kept in the sign, even at SIZE 0 (as -0).
        pressValue = normalised (P::grain_density);
        pressValue2 = p.x < centreX (geometry()) ? -normalised (P::grain_size) : normalised (P::grain_size);
    };
    whirl.drag = [this] (const vell::anima::Drag& d, vell::anima::Touch&)
    {
        if (d.axis == 2)
        {
            // signbit also sees the minus of -0, which a comparison with 0 would miss. Dragging
            // away from the wall widens on both sides: on the left, 26 pixels to the left take
            // SIZE from 0.4 to 0.5.
            const auto outward = std::signbit (pressValue2) ? -1.0f : 1.0f;
            setZoneValue (P::grain_size, std::abs (pressValue2) + outward * d.offset.x / 260.0f);
        }
        else
            setZoneValue (P::grain_density, pressValue - d.offset.y / 160.0f);
    };
    whirl.label = [] (int axis) { return juce::String (axis == 2 ? "SIZE" : "DENSITY"); };
    whirl.param = [param] (int axis) { return param (axis == 2 ? P::grain_size : P::grain_density); };

    vell::anima::Zone water;
    water.name = "water";
    water.hint = "ALONG THE WATERLINE: SCAN";
    water.cursor = Cursor::LeftRightResizeCursor;
    water.hit = [this, hasSound] (juce::Point<float> p) { return hasSound() && waterHit (geometry(), p); };
    water.press = [this] (juce::Point<float>) { pressValue = normalised (P::scan); };
    // A wheel step is read from its vertical offset, while the mouse drags SCAN sideways; 300
    // pixels cover the whole range.
    water.drag = [this] (const vell::anima::Drag& d, vell::anima::Touch&)
    { setZoneValue (P::scan, pressValue + (d.fromWheel ? -d.offset.y : d.offset.x) / 300.0f); };
    water.label = [] (int) { return juce::String ("SCAN"); };
    water.param = [param] (int) { return param (P::scan); };

    touch.zones = { crack, snowZone, aurora, whirl, water };
    // Starts a new undo step named with the word that touch hands over, so the changes that follow
    // are undone under that name.
    touch.onHint = [this] (const juce::String& word) { processor.undoManager.beginNewTransaction (word); };
    touch.onDoubleClick = [this]
    {
        // The new step is opened before the gesture, so the toggle is not merged with earlier
        // changes.
        processor.undoManager.beginNewTransaction ("FREEZE");
        auto* freeze = processor.params[P::freeze];
        freeze->beginChangeGesture();
        freeze->setValueNotifyingHost (freeze->convertTo0to1 (plain (P::freeze) >= 0.5f ? 0.0f : 1.0f));
        freeze->endChangeGesture();
    };
}

int Wall::learnTarget (juce::Point<float> p)
{
    const auto* zone = touch.zoneAt (p);
    if (zone == nullptr || ! zone->param)
        return -1;
    // Asking for axis 1 makes the crack offer POSITION and the whirl DENSITY; SPRAY and SIZE are
    // not reached from here.
    const auto* parameter = zone->param (1);
    const auto found = std::find (processor.params.begin(), processor.params.end(), parameter);
    return parameter != nullptr && found != processor.params.end() ? (int) (found - processor.params.begin()) : -1;
}

void Wall::mouseMove (const juce::MouseEvent& e) { touch.hover (e.position); }

void Wall::mouseExit (const juce::MouseEvent&) { touch.exit(); }

// Tries its cases in a fixed order: no sound, the menu, the strip, the zones and last the wall.
// headDrag records what a press outside the zones took hold of: 1 the head, 2 START, 3 END, 0
// nothing.
void Wall::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    if (sound == nullptr)
    {
        if (onOpen)
            onOpen();
        return;
    }

    if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
    {
        if (const auto target = learnTarget (p); target >= 0)
            showMidiMenu (processor, target, *this, {});
        return;
    }

    if (! stripGrab().contains (p))
    {
        const auto* zone = touch.zoneAt (p);
        // The whirl and water zones reach into the wall's grab area, which extends 24 pixels to
        // each side; there the press moves the head instead. The crack, the snow and the aurora
        // keep their presses.
        const bool wallTakesIt = wallGrab().contains (p) && zone != nullptr && (zone->name == "whirl" || zone->name == "water");
        if (zone != nullptr && ! wallTakesIt)
        {
            touch.down (p);
            return;
        }
        if (wallGrab().contains (p))
        {
            headDrag = 1;
            beginHeadGesture (processor, P::position);
            setHeadAt (wallPositionAt (p.y));
        }
        return;
    }

    const auto start = plain (P::start), end = plain (P::end);
    // In a strip 400 pixels high, START at 0.25 sits 100 pixels below the top and is caught
    // between 93 and 107, ends excluded.
    const auto near = [&] (float u) { return std::abs (p.y - (u * stripArea.getHeight() + stripArea.getY())) < handleReach; };
    // Tested before END, so START is the one taken when both lie within reach.
    if (near (start))
    {
        // The press alone does not move the handle; the first drag puts it at the pointer.
        headDrag = 2;
        beginHeadGesture (processor, P::start);
    }
    else if (near (end))
    {
        headDrag = 3;
        beginHeadGesture (processor, P::end);
    }
    else
    {
        headDrag = 1;
        beginHeadGesture (processor, P::position);
        setHeadAt (juce::jlimit (0.0f, 1.0f, (p.y - stripArea.getY()) / stripArea.getHeight()));
    }
}

void Wall::mouseDrag (const juce::MouseEvent& e)
{
    if (touch.active != nullptr)
    {
        touch.dragTo (e);
        return;
    }
    if (headDrag == 0)
        return;

    const auto p = e.position;
    // The place of the press, not of the pointer, chooses the mapping, so a drag that leaves the
    // strip keeps its scale. The wall's value is not clamped here; both uses below hold it to
    // their own range.
    const auto v = stripGrab().contains (e.getMouseDownPosition().toFloat())
                       ? juce::jlimit (0.0f, 1.0f, (p.y - stripArea.getY()) / stripArea.getHeight())
                       : wallPositionAt (p.y);
    if (headDrag == 1)
        setHeadAt (v);
    else
    {
        // The handles may pass each other; the head code sorts them.
        auto* handle = processor.params[headDrag == 2 ? P::start : P::end];
        handle->setValueNotifyingHost (handle->convertTo0to1 (juce::jlimit (0.0f, 1.0f, v)));
    }
}

void Wall::mouseUp (const juce::MouseEvent& e)
{
    if (touch.active != nullptr)
    {
        touch.up (e.position);
        if (scrubbing)
            endScrub();
        return;
    }
    if (headDrag == 1)
    {
        processor.params[P::position]->endChangeGesture();
        processor.engine.scrubActive = false;
    }
    else if (headDrag == 2 || headDrag == 3)
        processor.params[headDrag == 2 ? P::start : P::end]->endChangeGesture();
    // Cleared last, because the branches above need it to end the right gesture.
    headDrag = 0;
}

void Wall::endScrub()
{
    processor.engine.scrubActive = false;
    scrubbing = false;
}

void Wall::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (stripGrab().contains (e.position))
    {
        // Opens the window to the whole sound, START at 0 and END at 1, each in a complete gesture
        // of its own.
        for (const auto& [index, value] : { std::pair { (int) P::start, 0.0f }, std::pair { (int) P::end, 1.0f } })
        {
            auto* handle = processor.params[(size_t) index];
            handle->beginChangeGesture();
            handle->setValueNotifyingHost (handle->convertTo0to1 (value));
            handle->endChangeGesture();
        }
        return;
    }
    if (sound != nullptr)
        touch.doubleClick (e.position);
}

void Wall::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (sound == nullptr)
        return;
    touch.wheel (e, wheel);
    // A wheel step is a whole gesture: no mouse up follows to end its scrub.
    if (scrubbing)
        endScrub();
}
} // namespace vell::brisanca::ui
