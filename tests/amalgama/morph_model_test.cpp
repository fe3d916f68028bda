// The morph model: slot weights from the point, the 24 WEAVE picks, where a
// source plays at a time of the hybrid, and the bounds for restored values.

#include "amalgama/MorphModel.h"
#include "tests/TestSounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>

using namespace vell::brisanca;

namespace
{
// Every sample is the same, as these tests depend on a sound's length and rate and not on its
// content: 1 s at 48000 gives 48000 samples.
RootSamplePtr sound (double seconds = 1.0, double rate = 48000.0)
{
    return testkit::makeSound (std::vector<float> ((size_t) (seconds * rate), 0.25f), rate);
}

// The settings keep only the bare pointer, so the caller must hold the RootSamplePtr for as long
// as it uses them.
MorphSettings withSlots (std::initializer_list<int> filled, const RootSample* s)
{
    MorphSettings settings;
    for (int i : filled)
        settings.slots[(size_t) i].sound = s;
    return settings;
}

// Slot 0 becomes 'A', slot 1 'B' and so on, one letter per pick, so a whole pattern can be
// compared as one string.
std::string weaveLetters (const MorphSettings& settings)
{
    std::string letters;
    for (int pick : getMorphWeavePicks (settings))
        letters += (char) ('A' + pick);
    return letters;
}
} // namespace

TEST (MorphModel, WordsAndAnchorsFollowTheRows)
{
    // The constants index the name tables, so reordering either one alone would show here.
    EXPECT_STREQ (morphModeNames[MorphMode::swap], "SWAP");
    EXPECT_STREQ (morphCurveNames[MorphCurve::wave], "WAVE");
    EXPECT_STREQ (morphAlignNames[MorphAlign::real], "REAL");

    // A at the top, then clockwise on screen, all on the circle.
    EXPECT_EQ (getMorphAnchor (0), juce::Point<float> (0.0f, -0.82f));
    EXPECT_EQ (getMorphAnchor (2), juce::Point<float> (0.82f, 0.0f));
    EXPECT_EQ (getMorphAnchor (4), juce::Point<float> (0.0f, 0.82f));
    EXPECT_EQ (getMorphAnchor (6), juce::Point<float> (-0.82f, 0.0f));
    // Right of the centre and above it, since y grows downwards: the step from slot 0 to slot 1
    // goes clockwise.
    EXPECT_GT (getMorphAnchor (1).x, 0.0f);
    EXPECT_LT (getMorphAnchor (1).y, 0.0f);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR (getMorphAnchor (i).getDistanceFromOrigin(), 0.82f, 1.0e-6f);
}

// Besides the shapes, this pins the odd inputs: an unknown curve such as 7 acts as the fixed one,
// t is held to 0..1, and a t that is not a number counts as 0.
TEST (MorphModel, CurveFactors)
{
    struct Case
    {
        int curve;
        float t, expected;
    };
    const Case cases[] = {
        { MorphCurve::fixed, 0.3f, 1.0f }, { MorphCurve::rise, 0.3f, 0.3f },  { MorphCurve::fall, 0.3f, 0.7f },
        { MorphCurve::arc, 0.5f, 1.0f },   { MorphCurve::wave, 0.25f, 1.0f }, { MorphCurve::wave, 0.5f, 0.0f },
        { 7, 0.3f, 1.0f },                 { MorphCurve::rise, -2.0f, 0.0f }, { MorphCurve::rise, 5.0f, 1.0f },
        { MorphCurve::rise, std::nanf (""), 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (morphCurveFactor (c.curve, c.t), c.expected, 1.0e-6f) << c.curve << " at " << c.t;
}

TEST (MorphModel, WeightsSumToOneOverFilledSlotsOnly)
{
    const auto s = sound();

    // With nothing filled there is no total to divide by, and every weight stays 0.
    EXPECT_EQ (getMorphWeights (MorphSettings {}), (std::array<float, 8> {}));

    // One filled slot weighs 1 wherever the point is.
    for (const auto point : { juce::Point<float> (0.0f, 0.0f), getMorphAnchor (4), juce::Point<float> (0.3f, 0.1f) })
    {
        auto settings = withSlots ({ 0 }, s.get());
        settings.point = point;
        EXPECT_EQ (getMorphWeights (settings)[0], 1.0f);
    }

    auto settings = withSlots ({ 0, 2, 5 }, s.get());
    // About 0.75 from C at (0.82, 0), 0.78 from F at about (-0.58, 0.58) and 1.02 from A, so the
    // order of C and F rests on a small difference.
    settings.point = { 0.1f, 0.2f };
    const auto w = getMorphWeights (settings);
    EXPECT_NEAR (std::accumulate (w.begin(), w.end(), 0.0f), 1.0f, 1.0e-6f);
    for (int empty : { 1, 3, 4, 6, 7 })
        EXPECT_EQ (w[(size_t) empty], 0.0f);
    EXPECT_GT (w[2], w[5]); // (0.1, 0.2) lies nearer C than F
}

TEST (MorphModel, APointOnAnAnchorGivesThatSlotEverything)
{
    // A's share there is about 6.44 / 10006, under 0.002: dropped.
    const auto s = sound();
    auto settings = withSlots ({ 0, 1 }, s.get());
    settings.point = getMorphAnchor (1);
    const auto w = getMorphWeights (settings);
    // Exact comparisons hold because the small share, about 0.0006, is removed and B is then
    // scaled up to the whole.
    EXPECT_EQ (w[0], 0.0f);
    EXPECT_EQ (w[1], 1.0f);
}

TEST (MorphModel, WeaveSpreadsTheSourcesOverTheCurve)
{
    const auto s = sound();

    // At the rest point A takes all 24 picks, even though B is filled.
    auto onA = withSlots ({ 0, 1 }, s.get());
    onA.point = morphRestPoint;
    EXPECT_EQ (weaveLetters (onA), std::string (24, 'A'));

    auto onB = withSlots ({ 0, 1 }, s.get());
    // On B's anchor the point gives B everything, so the curve alone decides how many picks fall
    // back to A.
    onB.point = getMorphAnchor (1);

    // RISE gathers the Bs towards the end, 12 of 24 in all, and FALL is the same string backwards.
    // WAVE peaks twice, so its first twelve letters repeat. The unknown curve 7 again matches the
    // fixed one.
    const std::pair<int, const char*> cases[] = {
        { MorphCurve::fixed, "BBBBBBBBBBBBBBBBBBBBBBBB" }, { 7, "BBBBBBBBBBBBBBBBBBBBBBBB" },
        { MorphCurve::rise, "AAAABAAABABABABABBBABBBB" },  { MorphCurve::fall, "BBBBABBBABABABABAAABAAAA" },
        { MorphCurve::arc, "AABABABBBBBBBBBABBBABAAA" },   { MorphCurve::wave, "AABABBBBABAAAABABBBBABAA" },
    };
    for (const auto& [curve, expected] : cases)
    {
        onB.curve = curve;
        EXPECT_EQ (weaveLetters (onB), expected) << "curve " << curve;
    }

    // Time slots by truncation, times outside 0..1 held to the ends.
    onB.curve = MorphCurve::rise;
    EXPECT_EQ (getMorphWeaveSlotAt (onB, -1.0f), 0);
    // 4.5 is cut to pick 4, a B in the RISE string; rounding up to 5 would give an A.
    EXPECT_EQ (getMorphWeaveSlotAt (onB, 4.5f / 24.0f), 1);
    // A time of 1 would be pick 24, one past the end, and is held to pick 23.
    EXPECT_EQ (getMorphWeaveSlotAt (onB, 1.0f), 1);
    EXPECT_EQ (getMorphWeaveSlotAt (onB, 3.0f), 1);
    // Cut to pick 19, the lone A among the late Bs; rounding up to 20 would give a B.
    EXPECT_EQ (getMorphWeaveSlotAt (onB, 19.5f / 24.0f), 0);

    // With no slot filled the answer is still a valid index, that of A.
    EXPECT_EQ (getMorphWeaveSlotAt (MorphSettings {}, 0.7f), 0);
}

TEST (MorphModel, SourcePositionsByAlign)
{
    // The lengths differ so that REAL, which goes by seconds, can be told from STRETCH, which goes
    // by share of the region.
    const auto a = sound (1.0);
    const auto b = sound (2.0);
    auto settings = withSlots ({ 0 }, a.get());
    settings.slots[1] = { b.get(), 0.8f, 0.2f }; // reversed: the region is 0.2..0.8

    // STRETCH runs through the region, t held to 0..1.
    EXPECT_FLOAT_EQ (getMorphSourcePosition (settings, 1, 0.0f), 0.2f);
    // Half way through the region: 0.2 + 0.5 * 0.6 = 0.5.
    EXPECT_FLOAT_EQ (getMorphSourcePosition (settings, 1, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ (getMorphSourcePosition (settings, 1, 7.0f), 0.8f);
    EXPECT_FLOAT_EQ (getMorphSourcePosition (settings, 1, -1.0f), 0.2f);
    EXPECT_FLOAT_EQ (getMorphSourcePosition (settings, 1, std::nanf ("")), 0.2f);

    // REAL: B is twice as long as A's region, so it advances half as fast and never runs out.
    settings.align = MorphAlign::real;
    settings.slots[1] = { b.get(), 0.0f, 1.0f };
    EXPECT_FLOAT_EQ (getMorphSourcePosition (settings, 1, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ (getMorphSourcePosition (settings, 1, 1.0f), 0.5f);
    // ...but a region that ends before A's does.
    settings.slots[1] = { b.get(), 0.0f, 0.25f };
    // 0.4 of A's one second is 0.4 s, which is 0.2 of B's two seconds and still inside the region.
    EXPECT_FLOAT_EQ (getMorphSourcePosition (settings, 1, 0.4f), 0.2f);
    // 0.6 s is 0.3 of B, past the region's end at 0.25, so B is silent there and the position is
    // -1.
    EXPECT_EQ (getMorphSourcePosition (settings, 1, 0.6f), -1.0f);
    // For A itself every align gives the STRETCH position.
    EXPECT_FLOAT_EQ (getMorphSourcePosition (settings, 0, 0.3f), 0.3f);

    // An empty slot also gives -1, both with no A at all and, below, beside a filled A.
    EXPECT_EQ (getMorphSourcePosition (MorphSettings {}, 0, 0.5f), -1.0f);
    EXPECT_EQ (getMorphSourcePosition (settings, 3, 0.5f), -1.0f);
}

TEST (MorphModel, AttackLinesUpTheOnsetsOnTheLevelCurve)
{
    // Built from a copy of the sound, so that its level curve can be replaced.
    auto quietA = std::make_shared<RootSample> (*sound (1.0));
    quietA->level.assign (256, 0.0f); // silent: onset 0
    auto lateB = std::make_shared<RootSample> (*sound (1.0));
    lateB->level.assign (256, 0.0f);
    for (size_t i = 64; i < 256; ++i)
        lateB->level[i] = 1.0f; // the attack a quarter of the way in

    auto settings = withSlots ({ 0 }, quietA.get());
    settings.slots[1].sound = lateB.get();
    settings.align = MorphAlign::attack;
    // B's onset is at 64 / 256 = 0.25 and A's at 0, so B starts a quarter of the way in to make
    // the two attacks meet.
    EXPECT_FLOAT_EQ (getMorphSourcePosition (settings, 1, 0.0f), 0.25f);
    EXPECT_FLOAT_EQ (getMorphSourcePosition (settings, 1, 0.5f), 0.75f);
    // 0.25 + 0.8 is beyond B's end at 1, so it has run out.
    EXPECT_EQ (getMorphSourcePosition (settings, 1, 0.8f), -1.0f);
}

TEST (MorphModel, RestoredValuesAreBoundedBeforeUse)
{
    // Values outside a table go to its nearest end: modes run 0 to 3, curves 0 to 4 and aligns 0
    // to 2.
    EXPECT_EQ (clampMorphMode (-3), 0);
    EXPECT_EQ (clampMorphMode (2), 2);
    EXPECT_EQ (clampMorphMode (99), 3);
    EXPECT_EQ (clampMorphCurve (5), 4);
    EXPECT_EQ (clampMorphAlign (3), 2);
    EXPECT_EQ (clampMorphAlign (-1), 0);

    const float nan = std::nanf ("");
    const float inf = std::numeric_limits<float>::infinity();
    // One bad coordinate discards the whole point; the good one is not kept.
    EXPECT_EQ (clampMorphPoint ({ nan, 0.1f }), morphRestPoint);
    EXPECT_EQ (clampMorphPoint ({ 0.1f, inf }), morphRestPoint);
    EXPECT_EQ (clampMorphPoint ({ 0.2f, -0.3f }), juce::Point<float> (0.2f, -0.3f));
    // A point outside the circle keeps its direction: (3, 4) has length 5, so it is scaled by 0.82
    // / 5 = 0.164.
    const auto pulled = clampMorphPoint ({ 3.0f, 4.0f });
    EXPECT_NEAR (pulled.x, 0.492f, 1.0e-6f);
    EXPECT_NEAR (pulled.y, 0.656f, 1.0e-6f);

    EXPECT_EQ (clampMorphRegion (nan, nan), std::make_pair (0.0f, 1.0f));
    EXPECT_EQ (clampMorphRegion (-0.5f, 1.5f), std::make_pair (0.0f, 1.0f));
    // The ends are bounded but not sorted, because a start after the end is how a reversed region
    // is stored.
    EXPECT_EQ (clampMorphRegion (0.8f, 0.2f), std::make_pair (0.8f, 0.2f));
}
