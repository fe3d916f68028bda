#pragma once

// Where everything of the AMALGAMA view sits, and the circle's geometry. The
// heights are fixed; only the right-hand column follows the view's width.

#include "amalgama/MorphModel.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace vell::brisanca
{
struct MorphViewLayout
{
    std::array<juce::Rectangle<int>, 8> slotRects, laneRects, takeOutButtons;
    juce::Rectangle<int> circleBox, hybridStrip, dragZone, useButton, listenButton;
    std::array<juce::Rectangle<int>, 4> modeButtons;
    std::array<juce::Rectangle<int>, 5> curveButtons;
    std::array<juce::Rectangle<int>, 3> alignButtons;
};

MorphViewLayout getMorphViewLayout (int width);

// The boxes of the three explanations: MODE left of the circle, OVER TIME and
// ALIGN right of it, top and bottom.
struct MorphExplanationBoxes
{
    juce::Rectangle<int> mode, curve, align;
};

MorphExplanationBoxes getMorphExplanationBoxes (juce::Rectangle<int> circleBox, int firstModeButtonX, int width);

// The circle drawn in `circleBox`: its centre and half size, and the mapping
// between the morph plane and the view.
struct MorphCircle
{
    explicit MorphCircle (juce::Rectangle<int> box);

    juce::Point<float> toView (juce::Point<float> plane) const { return centre + plane * halfSize; }
    juce::Point<float> toPlane (juce::Point<float> view) const { return (view - centre) / halfSize; }
    // A press this near the centre belongs to the circle.
    bool reaches (juce::Point<float> view) const { return view.getDistanceFrom (centre) < halfSize + 10.0f; }

    juce::Point<float> centre;
    float halfSize = 0.0f;
};

// The region edges of a lane, and the lane position (0..1) of an x.
struct MorphLane
{
    juce::Rectangle<int> lane;

    float edge (float fraction) const { return (float) lane.getX() + (float) lane.getWidth() * fraction; }
    float position (float x) const;
    // The lane widened by 4 px on both sides.
    bool widenedContains (juce::Point<float> p) const;
};

// Where the hybrid is at the moment with curve factor `factor`: on the way from
// A's anchor to the point P (both in view units); P itself without others or
// with the curve FIXED.
juce::Point<float> getMorphTimePoint (const MorphCircle& circle, juce::Point<float> p, bool others, int curve, float factor);

// The centre of a spark in `target` (a lane or the strip): along it by the
// grain's position, 0.45 of its height off the middle at +-24 semitones, and
// risen 18 px a second on the strip's scale.
juce::Point<float> getMorphSparkCentre (juce::Rectangle<int> target, int stripHeight, float position, float pitch, float age);

// How the spoke from an active slot's anchor to the time point is drawn.
struct MorphSpoke
{
    float alpha = 1.0f, thickness = 1.0f, dot = 0.0f, speed = 0.0f;
    int dots = 0;
};

// The spoke of slot `slot` at time weight v in `mode`; in WEAVE only the slot
// `weaveNow` carries dots.
MorphSpoke getMorphSpoke (int mode, int slot, float v, int weaveNow, float animTime);
} // namespace vell::brisanca
