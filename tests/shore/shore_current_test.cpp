// CURRENT: the wall following the shore point, with stones and cached sounds
// put straight into the shore and the processor's clock moved by the test.
#include "engine/BrisancaEngine.h"
#include "tests/ClockedProcessor.h"
#include "tests/EngineTestKit.h"
#include "tests/SoundFixtures.h"
#include "tests/Waiting.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vell::brisanca;
using vell::testkit::ClockedProcessor;

namespace
{
void set (ClockedProcessor& p, int index, float value)
{
    auto* param = p.params[(size_t) index];
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// Where the wind has moved the point (the engine writes this every block).
void point (ClockedProcessor& p, float x, float y)
{
    p.engine.shownModulated[P::shore_x] = x;
    p.engine.shownModulated[P::shore_y] = y;
}

void addStone (ClockedProcessor& p, float x, float y, RootSamplePtr cached = {}, const juce::String& path = {})
{
    const juce::ScopedLock sl (p.shore.lock);
    Shore::Stone s;
    s.path = path;
    s.x = x;
    s.y = y;
    if (cached != nullptr)
        p.shore.loaded[p.shore.stones.size()] = std::move (cached);
    p.shore.stones.add (s);
}

RootSamplePtr tone (double hz)
{
    return vell::brisanca::testkit::makeTone (0.5, 44100.0, hz);
}

// Stone indices asked for: loaded or queued.
std::set<int> asked (ClockedProcessor& p)
{
    std::set<int> indices (p.shore.pending);
    for (const auto& entry : p.shore.loaded)
        indices.insert (entry.first);
    return indices;
}
} // namespace

TEST (ShoreCurrent, PlacesTheNearestStoneFollowsThePointAndGivesTheWallBack)
{
    ClockedProcessor p;
    const auto before = tone (100.0), a = tone (200.0), b = tone (300.0);
    p.applyRoot (before);
    addStone (p, 0.2f, 0.5f, a);
    addStone (p, 0.8f, 0.5f, b);

    set (p, P::current, 1.0f);
    point (p, 0.3f, 0.5f);
    p.tick();
    EXPECT_EQ (p.root, a);
    EXPECT_EQ (p.currentStone, 0);
    EXPECT_TRUE (p.savedRootValid);
    EXPECT_EQ (p.savedRoot, before);

    point (p, 0.7f, 0.5f);
    p.tick();
    EXPECT_EQ (p.root, b);
    EXPECT_EQ (p.currentStone, 1);
    EXPECT_EQ (p.savedRoot, before) << "the wall from before the first stone is kept";

    set (p, P::current, 0.0f);
    p.tick();
    EXPECT_EQ (p.root, before);
    EXPECT_FALSE (p.savedRootValid);
    EXPECT_EQ (p.savedRoot, nullptr);
    EXPECT_EQ (p.currentStone, -1);
    EXPECT_FALSE (p.currentWasOn);

    // A second tick off gives nothing back again.
    p.applyRoot (b);
    p.tick();
    EXPECT_EQ (p.root, b);

    // On again: the nearest stone is placed anew even if it was placed last time.
    set (p, P::current, 1.0f);
    p.tick();
    EXPECT_EQ (p.currentStone, 1);
    EXPECT_EQ (p.savedRoot, b);
}

TEST (ShoreCurrent, TiesGoToTheLowerIndexAndTheMaskLimitsTheStones)
{
    ClockedProcessor p;
    const auto a = tone (200.0), b = tone (300.0);
    addStone (p, 0.25f, 0.5f, a);
    addStone (p, 0.75f, 0.5f, b);
    {
        const juce::ScopedLock sl (p.shore.lock);
        p.shore.stones.getReference (0).type = 1;
        p.shore.stones.getReference (1).type = 2;
    }

    set (p, P::current, 1.0f);
    point (p, 0.5f, 0.5f);
    p.tick();
    EXPECT_EQ (p.currentStone, 0);

    p.shoreTypes = 1 << 2;
    p.currentStone = -1;
    p.tick();
    EXPECT_EQ (p.currentStone, 1);
    EXPECT_EQ (p.root, b);

    // A mask that matches no stone leaves the wall alone.
    p.shoreTypes = 1 << 5;
    p.currentStone = -1;
    p.tick();
    EXPECT_EQ (p.root, b);
    EXPECT_EQ (p.currentStone, -1);
}

TEST (ShoreCurrent, AnEmptyShoreOnlyMarksCurrentOnAndNothingIsRestoredWithoutAPlacement)
{
    ClockedProcessor p;
    const auto wall = tone (100.0);
    p.applyRoot (wall);

    set (p, P::current, 1.0f);
    p.tick();
    EXPECT_TRUE (p.currentWasOn);
    EXPECT_EQ (p.root, wall);

    // A stone whose sound is not loaded yet (and never will be) places nothing.
    addStone (p, 0.5f, 0.5f);
    p.tick();
    EXPECT_EQ (p.root, wall);
    EXPECT_FALSE (p.savedRootValid);

    p.applyRoot (nullptr);
    set (p, P::current, 0.0f);
    p.tick();
    EXPECT_EQ (p.root, nullptr) << "nothing was saved, so nothing comes back";
}

TEST (ShoreCurrent, AStoneNotYetCachedIsQueuedOnceAndPlacedWhenLoaded)
{
    ClockedProcessor p;
    const auto file = vell::testkit::writeSoundFile (vell::testkit::fixtureFolder ("Current").getChildFile ("stone.wav"),
                                                     [] {
                                                         juce::AudioBuffer<float> b (1, 22050);
                                                         for (int k = 0; k < b.getNumSamples(); ++k)
                                                             b.setSample (0, k, 0.5f * std::sin (0.05f * (float) k));
                                                         return b;
                                                     }(),
                                                     44100.0);
    addStone (p, 0.5f, 0.5f, {}, file.getFullPathName());
    set (p, P::current, 1.0f);

    {
        // Holding the shore's lock keeps the load from finishing meanwhile.
        const juce::ScopedLock sl (p.shore.lock);
        p.tick();
        p.tick();
        EXPECT_EQ (p.shore.pending, std::set<int> { 0 });
        EXPECT_EQ (p.shore.pool.getNumJobs(), 1);
        EXPECT_EQ (p.root, nullptr);
    }

    ASSERT_TRUE (vell::testkit::waitUntil ([&] { return p.shore.getLoaded (0) != nullptr; }));

    p.tick();
    EXPECT_EQ (p.root, p.shore.getLoaded (0));
    EXPECT_EQ (p.root->file, file);
    EXPECT_EQ (p.currentStone, 0);
}

TEST (ShoreCurrent, PrefetchesTheSixNearestAndWhatTheWindCanReach)
{
    // Eleven stones on a line; the point at its left end, the knobs further right.
    ClockedProcessor p;
    for (int i = 0; i <= 10; ++i)
        addStone (p, (float) i / 10.0f, 0.5f, i == 0 ? tone (200.0) : nullptr);
    set (p, P::current, 1.0f);
    set (p, P::shore_x, 0.62f);
    point (p, 0.0f, 0.5f);

    const juce::ScopedLock sl (p.shore.lock); // the loads of these path-less stones stay queued
    p.tick(); // places stone 0, the nearest
    const std::set<int> six { 0, 1, 2, 3, 4, 5 };

    // Wind off, though DIP 17 is on.
    set (p, P::dip17_on, 1.0f);
    set (p, P::dip17_depth, 0.3f);
    p.tick (401);
    EXPECT_EQ (asked (p), six);

    // Wind on with both depths 0: still the six.
    set (p, P::ramp_shape, 1.0f);
    set (p, P::dip17_depth, 0.0f);
    p.tick (401);
    EXPECT_EQ (asked (p), six);

    // DIP 17 at 0.3: the x from 0.62 to 0.92 passes the stones 6 to 9.
    set (p, P::dip17_depth, 0.3f);
    p.tick (33);
    EXPECT_EQ (asked (p), six) << "no new pass within 400 ms while the nearest stays";
    p.tick (401);
    EXPECT_EQ (asked (p), (std::set<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
}

TEST (ShoreCurrent, TheCacheIsTrimmedTo48KeepingTheStonesAskedFor)
{
    ClockedProcessor p;
    const auto sound = tone (200.0);
    for (int i = 0; i < 60; ++i)
        addStone (p, i < 54 ? 0.0f : 1.0f, i < 54 ? 0.0f : (float) (i - 54) / 10.0f, sound);

    set (p, P::current, 1.0f);
    point (p, 1.0f, 0.0f);
    p.tick();

    const juce::ScopedLock sl (p.shore.lock);
    EXPECT_EQ (p.shore.loaded.size(), 48u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (p.shore.loaded.count (i), 0u) << "the lowest indices go first: " << i;
    for (int i = 54; i < 60; ++i)
        EXPECT_EQ (p.shore.loaded.count (i), 1u) << "the six nearest stay: " << i;
    EXPECT_EQ (p.currentStone, 54);
}

TEST (ShoreCurrent, ASoundLaidDownWhileCurrentHoldsTheWallStaysWhenCurrentGoesOff)
{
    ClockedProcessor p;
    const auto before = tone (100.0), a = tone (200.0), laid = tone (400.0);
    p.applyRoot (before);
    addStone (p, 0.5f, 0.5f, a);

    set (p, P::current, 1.0f);
    point (p, 0.5f, 0.5f);
    p.tick();
    ASSERT_EQ (p.root, a);

    p.placeRoot (laid, true);
    set (p, P::current, 0.0f);
    p.tick();
    EXPECT_EQ (p.root, laid);
}
