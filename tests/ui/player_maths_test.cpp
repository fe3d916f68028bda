/*
 * Checks the calculations behind the player's drawings and drags by calling them directly, with no
 * editor or processor. Tables of inputs are held against results worked out by hand, and sweeps
 * check that a value stays in range through a whole movement. Where a layout is involved it is
 * computed first, by chordLayout or ringsGeometry, and then handed to the function that places a
 * box or finds what lies under a point. No state passes between the tests, so they can run in any
 * order.
 */
#include "ui/kit/Skin.h"
#include "ui/views/Aurora.h"
#include "ui/views/PlayerGeometry.h"
#include "ui/views/PlayerMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;

namespace
{
// Lists the steps that sound. At least step 0 is asked about even when `steps` is 0, because such
// a pattern counts as a single step.
std::vector<int> hitsOf (int steps, int pulses, int rotate)
{
    std::vector<int> hits;
    for (int j = 0; j < std::max (steps, 1); ++j)
        if (euclidHit (j, steps, pulses, rotate))
            hits.push_back (j);
    return hits;
}
} // namespace

TEST (PlayerMaths, EuclidHits)
{
    struct Case
    {
        int steps, pulses, rotate;
        std::vector<int> hits;
    };
    // Unrotated, step j sounds when j * pulses modulo steps is below pulses: for 8 and 3 the
    // remainders are 0, 3, 6, 1, 4, 7, 2, 5, so 0, 3 and 6 sound. Rotation moves the hits later
    // and wraps round: -1 turns 0, 3, 6 into 7, 2, 5, and 9 is the same as 1.
    const Case cases[] {
        { 8, 3, 0, { 0, 3, 6 } },
        { 8, 3, 1, { 1, 4, 7 } },
        { 8, 3, -1, { 2, 5, 7 } },
        { 8, 3, 9, { 1, 4, 7 } },
        { 4, 9, 0, { 0, 1, 2, 3 } }, // more pulses than steps: every step
        { 8, 0, 0, {} },
        { 1, 1, 5, { 0 } },
        { 0, 3, 0, { 0 } }, // fewer than 2 steps count as one
        { 16, 5, 0, { 0, 4, 7, 10, 13 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (hitsOf (c.steps, c.pulses, c.rotate), c.hits) << c.steps << " " << c.pulses << " " << c.rotate;
}

TEST (PlayerMaths, SparkPath)
{
    const juce::Point<float> c (100.0f, 100.0f);
    // In order: how many sparks, SPIN and WILD. WILD at 0 keeps the path a plain circle, so exact
    // positions can be expected.
    const SparkSettings one { 1, 1.0f, 0.0f };
    auto expectAt = [] (juce::Point<float> p, float x, float y)
    {
        EXPECT_NEAR (p.x, x, 1e-3f);
        EXPECT_NEAR (p.y, y, 1e-3f);
    };
    expectAt (sparkPosition (0, one, 0.0, c, 50.0f), 100.0f, 70.0f);  // straight up at 0.6 R
    expectAt (sparkPosition (0, one, 1.0, c, 50.0f), 130.0f, 100.0f); // a quarter turn a beat at SPIN 1
    expectAt (sparkPosition (0, one, 4.0, c, 50.0f), 100.0f, 70.0f);  // one turn a bar
    // Two sparks start half a turn apart, the second further out.
    const SparkSettings two { 2, 1.0f, 0.0f };
    // 0.775 * 50 = 38.75 px below the centre, against the first spark's 30 px above it.
    expectAt (sparkPosition (1, two, 0.0, c, 50.0f), 100.0f, 100.0f + 0.775f * 50.0f);
    // WILD keeps the radius within 0.05..1 of R.
    for (double beat = 0.0; beat < 40.0; beat += 0.37)
    {
        // The last of four sparks at full WILD. Steps of 0.37 beat do not fall on whole beats, so
        // the samples land at changing places on the path.
        const auto p = sparkPosition (3, { 4, 2.0f, 1.0f }, beat, c, 50.0f);
        const float r = p.getDistanceFrom (c);
        // 0.05 * 50 = 2.5 px; the small allowance is for float rounding.
        EXPECT_GE (r, 2.5f - 1e-3f);
        EXPECT_LE (r, 50.0f + 1e-3f);
    }
}

TEST (PlayerMaths, NoteNames)
{
    // The octave is the note divided by 12, less one: 60 / 12 - 1 = 4. So note 0 lands in octave
    // -1, and 127, ten octaves and 7 semitones up, is G9.
    EXPECT_EQ (noteName (60), "C4");
    EXPECT_EQ (noteName (61), "C#4");
    EXPECT_EQ (noteName (69), "A4");
    EXPECT_EQ (noteName (0), "C-1");
    EXPECT_EQ (noteName (127), "G9");
}

TEST (PlayerMaths, AuroraRamp)
{
    const auto& f = fjord();
    struct Case
    {
        double t;
        juce::Colour colour;
    };
    // Four colours a quarter apart, closing on the first. Positions wrap in both directions: -0.75
    // is 0.25 and 2.5 is 0.5. 0.125 lies half way from mint to ice.
    const Case cases[] {
        { 0.0, f.mint }, { 0.25, f.ice }, { 0.5, f.violet }, { 0.75, f.pink }, { 1.0, f.mint },
        { -0.75, f.ice }, { 2.5, f.violet }, { 0.125, f.mint.interpolatedWith (f.ice, 0.5f) },
    };
    for (const auto& c : cases)
        EXPECT_EQ (auroraRamp (c.t).getARGB(), c.colour.getARGB()) << c.t;
}

TEST (PlayerGeometry, ChordLayout)
{
    struct Case
    {
        int chords, rows, perRow;
        float font;
    };
    // Eight chords still fit one row; the ninth starts a second, with the smaller font. The boxes
    // per row are rounded up, so 9 chords give 5 and leave the second row short.
    for (const auto c : { Case { 4, 1, 4, 15.0f }, Case { 8, 1, 8, 15.0f }, Case { 9, 2, 5, 13.0f }, Case { 16, 2, 8, 13.0f } })
    {
        const auto layout = chordLayout (c.chords, 406.0f, 100.0f);
        EXPECT_EQ (layout.rows, c.rows);
        EXPECT_EQ (layout.perRow, c.perRow);
        EXPECT_EQ (layout.fontHeight, c.font);
    }
    const auto nine = chordLayout (9, 406.0f, 100.0f);
    // Columns are 80 px apart, (406 - 6) / 5, and rows 47 px, (100 - 6) / 2, with 3 px of each
    // left as a gap. Chord 8 is row 1, column 3: x = 4.5 + 3 * 80 = 244.5 and y = 4.5 + 47 = 51.5.
    EXPECT_EQ (chordBox (nine, 0), juce::Rectangle<float> (4.5f, 4.5f, 77.0f, 44.0f));
    EXPECT_EQ (chordBox (nine, 5), juce::Rectangle<float> (4.5f, 51.5f, 77.0f, 44.0f));
    EXPECT_EQ (chordBox (nine, 8), juce::Rectangle<float> (244.5f, 51.5f, 77.0f, 44.0f));
    // An area smaller than its margins gives boxes of no width, never a negative one.
    EXPECT_EQ (chordBox (chordLayout (3, 2.0f, 2.0f), 1).getWidth(), 0.0f);

    // Beats wrap into the loop's length from either side: 9.5 - 8 = 1.5 and -0.5 + 8 = 7.5. With
    // the last argument false the answer is -1, which is no position in the loop.
    EXPECT_EQ (loopPosition (9.5, 8.0, true), 1.5);
    EXPECT_EQ (loopPosition (-0.5, 8.0, true), 7.5);
    EXPECT_EQ (loopPosition (9.5, 8.0, false), -1.0);
}

TEST (PlayerGeometry, RingAt)
{
    const auto g = ringsGeometry (400.0f, 190.0f); // R 95, centre (97, 95), rings 87, 69.6, 52.2, 34.8
    EXPECT_EQ (g.R, 95.0f);
    EXPECT_EQ (g.listX, 198.0f);
    struct Case
    {
        float x, y;
        int ring;
    };
    // A point takes the nearest ring, so 5 px off still counts, while the centre is too far from
    // the innermost. From x = 198 on the list rows answer instead, and the very top and bottom
    // belong to the first and last row.
    const Case cases[] {
        { 97.0f, 95.0f - 87.0f, 0 },
        { 97.0f + 69.6f, 95.0f, 1 },
        { 97.0f, 95.0f + 52.2f + 5.0f, 2 },
        { 97.0f - 34.8f, 95.0f, 3 },
        { 97.0f, 95.0f - 78.3f, 0 }, // half way between A and B: the outer ring
        { 97.0f, 95.0f - 60.9f, 1 }, // half way between B and C
        { 97.0f, 95.0f, -1 },        // the centre
        { 195.0f, 10.0f, -1 },       // between the rings and the list
        { 198.0f, 8.0f, 0 },
        { 300.0f, 60.0f, 1 },
        { 300.0f, 189.0f, 3 },
        { 300.0f, 0.0f, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ringAt (g, c.x, c.y), c.ring) << c.x << ", " << c.y;

    // 16 px high or less: no list rows (and no division by zero).
    for (const float h : { 16.0f, 10.0f, 0.0f })
        EXPECT_EQ (ringAt (ringsGeometry (400.0f, h), 350.0f, 5.0f), -1) << h;
}

TEST (PlayerGeometry, RotateDrag)
{
    const float twoPi = juce::MathConstants<float>::twoPi;
    // Half a degree at a time through a full turn. With 16 steps a step is 22.5 degrees, so each
    // value from 0 to 15 must turn up and the end is back at the start, both clockwise and
    // counter-clockwise.
    for (const float direction : { 1.0f, -1.0f })
    {
        std::set<int> seen;
        int last = 0;
        for (int k = 0; k <= 720; ++k)
        {
            last = rotateAfterDrag (direction * twoPi * (float) k / 720.0f, 16, 0);
            seen.insert (last);
        }
        EXPECT_EQ (seen.size(), 16u);
        EXPECT_EQ (last, 0);
    }
    EXPECT_EQ (rotateAfterDrag (-twoPi / 16.0f, 16, 0), 15); // counter-clockwise from 0
    // An eighth of a turn is 2 of 16 steps, and 15 + 2 = 17 wraps to 1.
    EXPECT_EQ (rotateAfterDrag (twoPi / 8.0f, 16, 15), 1);
    int highest = 0;
    for (int k = 0; k <= 400; ++k)
        highest = std::max (highest, rotateAfterDrag (twoPi * (float) k / 400.0f, 32, 7));
    // Starting at 7 of 32 steps the sweep passes the wrap; 31 is the largest rotation, and 32 must
    // come out as 0.
    EXPECT_EQ (highest, 31);
    EXPECT_EQ (rotateAfterDrag (1.0f, 1, 0), 0);

    // The float is rounded to whole steps, and there is always at least one, even for 0.
    EXPECT_EQ (ringSteps (0.0f), 1);
    EXPECT_EQ (ringSteps (1.4f), 1);
    EXPECT_EQ (ringSteps (2.0f), 2);
}

TEST (PlayerGeometry, PulsesDrag)
{
    // 8 px make one pulse, and y shrinks upwards. So 40 px up from 14 would give 19 and stops at
    // 16, 200 px down would go far below 0, and 3 px are too little for a change.
    EXPECT_EQ (pulsesAfterDrag (100.0f, 60.0f, 3, 16), 8); // 40 px up: 5 pulses
    EXPECT_EQ (pulsesAfterDrag (100.0f, 60.0f, 14, 16), 16); // never past STEPS
    EXPECT_EQ (pulsesAfterDrag (100.0f, 300.0f, 3, 16), 0);  // down stops at 0
    EXPECT_EQ (pulsesAfterDrag (100.0f, 97.0f, 3, 16), 3);
}

TEST (PlayerGeometry, EnvelopeShape)
{
    // The shortest envelope: a vertical attack and the sustain taking most of the width.
    const auto shortest = envelopeShape (0.0f, 0.005f, 0.5f, 0.01f, 100.0f, 92.0f);
    // The drawing starts at x = 10 and is 100 px wide, so it ends at 110. With no attack time the
    // peak x1 stays on the left edge.
    EXPECT_EQ (shortest.x1, 10.0f);
    EXPECT_NEAR ((shortest.x3 - shortest.x2) / 100.0f, 0.888f, 0.005f);
    EXPECT_EQ (shortest.x4, 110.0f);
    EXPECT_EQ (shortest.sustainY, 50.0f);
    // Full sustain is the top at y = 8 and none the bottom at 92, so 0.5 above falls half way, at
    // 50.
    EXPECT_EQ (envelopeShape (1.0f, 1.0f, 1.0f, 1.0f, 100.0f, 92.0f).sustainY, 8.0f);
    EXPECT_EQ (envelopeShape (1.0f, 1.0f, 0.0f, 1.0f, 100.0f, 92.0f).sustainY, 92.0f);
    const auto longest = envelopeShape (10.0f, 10.0f, 0.5f, 20.0f, 100.0f, 92.0f);
    // Long times take the width from the sustain, which shrinks while the whole still ends at the
    // same right edge.
    EXPECT_LT (longest.x3 - longest.x2, 20.0f);
    EXPECT_NEAR (longest.x4, 110.0f, 1e-4f);
}
