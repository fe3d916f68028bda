// The SHORE view itself: its buttons, the stones copy and hit test it works
// on, the timer (snow, copy, pending audition, trail, MINE), the keys, and
// where the HUELLA marks lie on the map.
#include "engine/BrisancaEngine.h"
#include "shore/HuellaStones.h"
#include "tests/SonicMapTestKit.h"
#include "tests/ViewTestKit.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;
using vell::testkit::MapRig;
using P = vell::brisanca::P;

TEST (SonicMapView, ButtonsSitInTheTopRowWithTheirTooltips)
{
    MapRig r;
    auto& v = r.view;
    struct Case
    {
        juce::TextButton& button;
        const char* text;
        juce::Rectangle<int> bounds;
        const char* tooltip;
    };
    // Bounds are in the view's own coordinates and leave 6 px between neighbours: CURRENT ends at
    // 320 + 92 = 412 and MINE starts at 418, MINE ends at 482 and FOLDER starts at 488. The table
    // holds references to the view's buttons, so it must not outlive the rig.
    const Case cases[] = {
        { v.currentButton, "CURRENT", { 320, 10, 92, 24 },
          "CURRENT: the sound follows a cursor across the shore. Click to place it; DIPS 17 / 18 (SHORE X / Y) let the wind carry it" },
        { v.mineButton, "MINE", { 418, 10, 64, 24 },
          "MINE: the shore shows everything you made here (TAKES, AMALGAMAS); right-click a stone to DELETE it; off: your folder again" },
        { v.folderButton, "FOLDER", { 488, 10, 78, 24 }, "Choose the folder of sounds to lay on the shore" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.button.getButtonText(), c.text);
        EXPECT_EQ (c.button.getBounds(), c.bounds) << c.text;
        EXPECT_EQ (c.button.getTooltip(), c.tooltip) << c.text;
        EXPECT_TRUE (c.button.isVisible()) << c.text;
        EXPECT_EQ (c.button.getParentComponent(), &v) << c.text;
    }
    // Keyboard focus lets Return and Escape reach keyPressed, and the timer refreshes the stones
    // copy, so both must be in place as soon as the view is built.
    EXPECT_TRUE (v.getWantsKeyboardFocus());
    EXPECT_TRUE (v.isTimerRunning());
}

TEST (SonicMapView, CurrentButtonAndParameterFollowEachOther)
{
    MapRig r;
    vell::testkit::setPlain (r.processor, P::current, 1.0f);
    EXPECT_TRUE (r.view.currentButton.getToggleState());

    // triggerClick posts the click as a message and returns before the toggle happens. Without the
    // pump the checks below would still see the old state.
    r.view.currentButton.triggerClick();
    vell::testkit::pumpMessages();
    EXPECT_FALSE (r.view.currentButton.getToggleState());
    EXPECT_LT (r.processor.rawValues[P::current]->load(), 0.5f);
}

TEST (SonicMapView, TwoViewsShowTheSameSnow)
{
    VellBrisancaProcessor processor;
    SonicMap a (processor), b (processor);
    ASSERT_EQ (a.flakes.size(), SonicMap::flakeCount);
    ASSERT_EQ (b.flakes.size(), SonicMap::flakeCount);
    for (int i = 0; i < a.flakes.size(); ++i)
    {
        const auto &f = a.flakes.getReference (i), &g = b.flakes.getReference (i);
        // std::tie compares the floats exactly, so both views have to draw their flakes from the
        // same repeatable sequence; a seed taken from the time of construction would fail here.
        EXPECT_EQ (std::tie (f.x, f.y, f.speed, f.size, f.alpha, f.phase), std::tie (g.x, g.y, g.speed, g.size, g.alpha, g.phase)) << i;
        EXPECT_TRUE (f.speed >= 0.012f && f.speed <= 0.042f) << i;
        EXPECT_TRUE (f.size >= 0.8f && f.size <= 2.6f) << i;
        EXPECT_TRUE (f.alpha >= 0.12f && f.alpha <= 0.52f) << i;
    }

    // The snow falls and wraps to the top, shifted across.
    for (int t = 0; t < 3000; ++t)
        a.timerCallback();
    // 3000 ticks make 100 s, so one tick advances the clock by 1/30 s. The tolerance leaves room
    // for float rounding that adds up over the ticks.
    EXPECT_NEAR (a.clock, 100.0f, 1e-2f);
    for (const auto& f : a.flakes)
        EXPECT_TRUE (f.y >= -0.02f && f.y <= 1.02f);
    // b was not ticked in the loop, so it still holds the starting snow to compare with.
    EXPECT_NE (a.flakes[0].y, b.flakes[0].y);
}

TEST (SonicMapView, TheCopyFollowsTheShore)
{
    MapRig r;
    auto& v = r.view;
    // -1 means that nothing has been copied yet. It differs from the 0 of an empty shore, which is
    // how the first tick can tell that a copy is due.
    ASSERT_EQ (v.stoneCount, -1);
    v.timerCallback();
    EXPECT_EQ (v.stoneCount, 0) << "the first tick copies, also an empty shore";

    r.lay ({ { "a.wav", 0.2f, 0.2f }, { "b.wav", 0.8f, 0.8f } });
    EXPECT_EQ (v.stoneCount, 2);
    EXPECT_EQ (v.stones.size(), 2);

    // Same count while done: the copy stays as it is.
    {
        const juce::ScopedLock sl (r.processor.shore.lock);
        // Moving a stone in place leaves the count at 2, so with the shore done the view has no
        // sign of a change and keeps x at 0.2.
        r.processor.shore.stones.getReference (0).x = 0.5f;
    }
    r.tick();
    EXPECT_EQ (v.stones[0].x, 0.2f);

    // While the shore listens, every tick copies.
    r.processor.shore.done = false;
    // The count is still 2 here; the cleared done flag alone makes this tick fetch the 0.5 written
    // above.
    r.tick();
    EXPECT_EQ (v.stones[0].x, 0.5f);
    r.processor.shore.done = true;

    // A new count is copied at the next tick.
    {
        const juce::ScopedLock sl (r.processor.shore.lock);
        r.processor.shore.stones.remove (1);
    }
    r.tick();
    EXPECT_EQ (v.stones.size(), 1);
    EXPECT_EQ (v.stoneCount, 1);
}

TEST (SonicMapView, StoneAtUsesTheCopyAndTheTypeFilter)
{
    MapRig r;
    // Both stones share one point, so distance cannot decide between them and the results below
    // come from index order and the type filter alone.
    r.lay ({ { "kick.wav", 0.5f, 0.5f, 1 }, { "pad.wav", 0.5f, 0.5f, 11 } });
    const auto p = r.at (0);

    EXPECT_EQ (r.view.stoneAt (p), 0) << "a tie keeps the lower index";
    EXPECT_EQ (r.view.stoneAt (p + juce::Point<float> (21.9f, 0.0f)), 0);
    // The hit radius excludes its edge: 21.9 px away still hits, exactly 22 px misses.
    EXPECT_EQ (r.view.stoneAt (p + juce::Point<float> (0.0f, 22.0f)), -1);

    // shoreTypes is a bit mask with bit n for type n, and 0 means no filter. 1 << 11 leaves only
    // the pad, and 1 << 3 matches neither stone.
    r.processor.shoreTypes = 1 << 11;
    EXPECT_EQ (r.view.stoneAt (p), 1) << "the filtered-out KICK is never hit";
    r.processor.shoreTypes = 1 << 3;
    EXPECT_EQ (r.view.stoneAt (p), -1);

    // Hover follows the mouse and leaves with it.
    r.processor.shoreTypes = 0;
    // hover is an index into the view's copy of the stones, found with the same hit test as
    // stoneAt; -1 means no stone.
    r.view.mouseMove (vell::testkit::mouseAt (r.view, p, {}));
    EXPECT_EQ (r.view.hover, 0);
    r.view.mouseExit (vell::testkit::mouseAt (r.view, { 1.0f, 1.0f }, {}));
    EXPECT_EQ (r.view.hover, -1);
}

TEST (SonicMapView, TrailKeepsNinetyPointsWhileCurrentIsOn)
{
    MapRig r;
    auto& e = r.processor.engine;
    vell::testkit::setPlain (r.processor, P::current, 1.0f);
    // One point is added per tick. 120 ticks with room for 90 drop the first 30, so the oldest
    // point left is t = 30, x = 0.30. The last, t = 119, gives x = 1.19 and y = -0.5, which are
    // clamped to (1, 0).
    for (int t = 0; t < 120; ++t)
    {
        e.shownModulated[P::shore_x] = (float) t / 100.0f; // passes 1 at the end
        e.shownModulated[P::shore_y] = -0.5f;
        r.tick();
        ASSERT_LE (r.view.trail.size(), (size_t) SonicMap::trailLength);
    }
    ASSERT_EQ (r.view.trail.size(), (size_t) SonicMap::trailLength);
    EXPECT_EQ (r.view.trail.back(), juce::Point<float> (1.0f, 0.0f)) << "held to the map";
    EXPECT_FLOAT_EQ (r.view.trail.front().x, 0.30f) << "the oldest points went first";

    vell::testkit::setPlain (r.processor, P::current, 0.0f);
    // The trail is emptied by the tick that finds CURRENT off, not by the parameter change, so the
    // tick must come before the check.
    r.tick();
    EXPECT_TRUE (r.view.trail.empty());
}

TEST (SonicMapView, MineButtonShowsTheProcessorsState)
{
    MapRig r;
    r.processor.shoreMine = true;
    // The button takes its state from the processor at the tick; setting the flag alone does not
    // reach it.
    r.tick();
    EXPECT_TRUE (r.view.mineButton.getToggleState());
    r.processor.shoreMine = false;
    r.tick();
    EXPECT_FALSE (r.view.mineButton.getToggleState());
}

TEST (SonicMapView, ReturnAndEscapeWithoutModifiersAreTheViewsOwn)
{
    MapRig r;
    r.lay ({ { "a.wav", 0.5f, 0.5f } });
    using KP = juce::KeyPress;
    using M = juce::ModifierKeys;
    const M modifiers[] = { M::shiftModifier, M::ctrlModifier, M::altModifier, M::commandModifier };

    for (const int key : { KP::returnKey, KP::escapeKey })
    {
        // Returning false tells JUCE the key was not used, so it can travel on to the parent
        // component or the host. That has to hold for the modified forms of both keys.
        for (const auto mod : modifiers)
            EXPECT_FALSE (r.view.keyPressed (KP (key, mod, 0))) << key << " " << mod.getRawFlags();
        EXPECT_FALSE (r.view.keyPressed (KP ('a', 0, 'a')));
    }

    // Escape with nothing auditioned: consumed, the audition sound stopped, nothing posted.
    r.processor.previewSound (r.processor.root);
    // previewSound has just set up a sound of its own, so the trigger is cleared first; finding it
    // set again can then only come from Escape. A set trigger with a null previewPending is what
    // stops the audition.
    r.processor.engine.previewTrigger = false;
    EXPECT_TRUE (r.view.keyPressed (KP (KP::escapeKey)));
    EXPECT_TRUE (r.processor.engine.previewTrigger.load());
    EXPECT_EQ (r.processor.engine.previewPending.load(), nullptr);
    EXPECT_TRUE (r.lines.isEmpty());

    // Return keeps an open audition; Escape takes one back.
    r.view.audition (0);
    EXPECT_TRUE (r.view.keyPressed (KP (KP::returnKey)));
    EXPECT_EQ (r.lastLine(), "SHORE  |  A LAID DOWN");
    // Return makes the auditioned sound the one to come back to. The next audition replaces root,
    // and Escape must restore this very object, not an equal one read anew, which is why the
    // pointers are compared.
    const auto kept = r.processor.root;
    r.view.audition (0); // read again: another sound object
    ASSERT_NE (r.processor.root, kept);
    EXPECT_TRUE (r.view.keyPressed (KP (KP::escapeKey)));
    EXPECT_EQ (r.lastLine(), "SHORE  |  BACK TO THE SOUND YOU HAD");
    EXPECT_EQ (r.processor.root, kept);
}

TEST (SonicMapView, StoneByPathIgnoresCase)
{
    juce::Array<Shore::Stone> stones;
    for (auto path : { "/s/Kick.wav", "/s/pad.wav", "/s/PAD.wav" })
    {
        Shore::Stone s;
        s.path = path;
        stones.add (s);
    }
    // The whole path has to match: "/s" is only a prefix and finds nothing. Stones 1 and 2 differ
    // in case alone, so "/s/Pad.wav" gives the lower index, 1.
    const std::pair<const char*, int> cases[] = {
        { "/s/kick.WAV", 0 }, { "/s/Pad.wav", 1 }, { "/s/none.wav", -1 }, { "", -1 }, { "/s", -1 },
    };
    for (auto [path, want] : cases)
        EXPECT_EQ (stoneByPath (stones, path), want) << path;
}

TEST (SonicMapView, HuellaMarksFindTheirStonesByPathAfterTheShoreListensAgain)
{
    MapRig r;
    r.lay ({ { "a.wav", 0.1f, 0.1f }, { "b.wav", 0.5f, 0.5f }, { "c.wav", 0.9f, 0.9f } });
    auto& p = r.processor;
    p.takeFrom = VellBrisancaProcessor::TakeSource::shore;
    // A mark holds a sample position, a stone index and a path. The index may be stale, so the
    // path decides: the third mark's index 1 is a valid stone here, yet its unknown path gives -1.
    p.takeMarks = { { 0, 0, r.fileOf (0).getFullPathName() },
                    { 100, 2, r.fileOf (2).getFullPathName().toUpperCase() },
                    { 200, 1, "/elsewhere/gone.wav" } };
    ++p.takeVersion;
    r.tick();
    EXPECT_EQ (r.view.huellaStones, juce::Array<int> ({ 0, 2, -1 }));

    // The shore listened again: c came first and a is gone.
    r.lay ({ { "c.wav", 0.9f, 0.9f }, { "b.wav", 0.5f, 0.5f } });
    // takeVersion was not raised this time, so the new stones alone must make the view look the
    // marks up again. The mark for c was laid with index 2 and now resolves to 0.
    r.tick();
    EXPECT_EQ (r.view.huellaStones, juce::Array<int> ({ -1, 0, -1 }));

    // Without a SHORE take no marks are shown.
    p.takeFrom = VellBrisancaProcessor::TakeSource::input;
    r.tick();
    EXPECT_TRUE (r.view.huellaMarks().empty());
    EXPECT_TRUE (r.view.huellaStones.isEmpty());
}
