#pragma once

// The gesture controller of a view: owns its zones, finds the zone under the
// pointer, locks a drag to one axis, scales it in fine mode, turns the wheel
// into a one-step drag and brackets every parameter it touches in exactly one
// host change gesture. The view forwards its mouse events here.

#include "ui/views/Zone.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace vell::anima
{
class Touch
{
public:
    explicit Touch (juce::Component& view);

    // The first zone whose hit test claims the point, or null.
    Zone* zoneAt (juce::Point<float>);

    void hover (juce::Point<float>);
    void exit();
    void down (juce::Point<float>);
    void dragTo (const juce::MouseEvent&);
    void up (juce::Point<float>);
    void wheel (const juce::MouseEvent&, const juce::MouseWheelDetails&);
    void doubleClick (juce::Point<float>);

    // Sets a parameter to plain `value` with host notification; its change
    // gesture begins on its first use in a gesture and ends with the gesture.
    void set (juce::RangedAudioParameter*, float value);

    std::vector<Zone> zones; // in hit-test order
    std::function<void (const juce::String&)> onHint;
    std::function<void()> onDoubleClick;
    juce::String word; // the running gesture's parameter word and value
    float fine = 0.25f;
    float wheelStep = 60.0f;
    Zone* hovered = nullptr;
    Zone* active = nullptr;
    bool worded = false;
    Drag drag;
    std::vector<juce::RangedAudioParameter*> touched;

private:
    void endGestures();

    juce::Component& view;
};
} // namespace vell::anima
