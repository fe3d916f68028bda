#pragma once

// Geometry of the player views: the chord strip's boxes, the rings and their
// list, what a pointer is over and what a drag sets, and the envelope's
// segments.

#include <juce_graphics/juce_graphics.h>

namespace vell::brisanca::ui
{
// Chord strip: one row for up to 8 chords, two rows from 9.
struct ChordLayout
{
    int rows = 1;
    int perRow = 1;
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    float fontHeight = 15.0f;
};
ChordLayout chordLayout (int chords, float width, float height);
juce::Rectangle<float> chordBox (const ChordLayout& layout, int k);

// Where the play head is in a loop of `lengthBeats`, or -1 when no chord can
// be current (player stopped or CHORDS off).
double loopPosition (double playheadBeat, double lengthBeats, bool playing);

// Rings: four concentric rings at the left, one list row per ring at the right.
struct RingsGeometry
{
    float R = 0.0f;                 // half the ring area
    juce::Point<float> centre;      // of every ring
    float outer = 0.0f;             // radius of ring A
    float listX = 0.0f;             // where the list starts
    float rowHeight = 0.0f;         // (H - 16) / 4
    float ringRadius (int ring) const { return outer * (1.0f - 0.2f * (float) ring); }
};
RingsGeometry ringsGeometry (float width, float height);

// The ring (0..3) whose circle or list row is at (x, y), or -1. On equal
// distances the outer ring wins; a view 16 px high or less has no rows.
int ringAt (const RingsGeometry& geometry, float x, float y);

// A ring's step count: STEPS rounded, below 2 counting as one.
int ringSteps (float steps);

// ROTATE after turning `angle` radians (any size; whole turns drop out) about
// a ring of `steps` steps from `startRotate`: 0..steps - 1, at most 31.
int rotateAfterDrag (float angle, int steps, int startRotate);

// PULSES after dragging from y `startY` to `y`: one pulse per 8 px upward,
// 0..steps.
int pulsesAfterDrag (float startY, float y, int startPulses, int steps);

// Envelope: the x of the ends of the attack, decay, sustain and release
// segments over a curve from x 10 of width `width`, and the sustain's y
// between the top 8 and `bottom`.
struct EnvelopeShape
{
    float x1 = 0.0f, x2 = 0.0f, x3 = 0.0f, x4 = 0.0f;
    float sustainY = 0.0f;
};
EnvelopeShape envelopeShape (float attack, float decay, float sustain, float release, float width, float bottom);
} // namespace vell::brisanca::ui
