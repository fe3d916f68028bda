/*
 * Drives the rings view with made-up mouse events and timer ticks, then checks the parameters,
 * callbacks and pixels that result. The fixture holds a processor and a view of fixed size, so a
 * test can aim at a ring or at its line in the list by coordinates. A press picks the ring and
 * settles what the drag will change: ROTATE from the circle, PULSES from the line. Tests that
 * change parameters or player state by hand run a tick before they look at the view, because the
 * tick is what brings the new state in.
 */
#include "tests/KitTestKit.h"
#include "tests/ViewTestKit.h"
#include "ui/views/PlayerGeometry.h"
#include "ui/views/RingsView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;
using namespace vell::testkit;

namespace
{
// 400 x 190: rings about (97, 95) of radius 87, 69.6, 52.2 and 34.8; the list from x 198.
struct RingsFixture
{
    RingsFixture()
    {
        view.setBounds (0, 0, 400, 190);
        view.setVisible (true);
        view.onRingChosen = [this] (int r) { chosen.push_back (r); };
        for (int r = 0; r < 4; ++r)
        {
            // A ring's parameters lie 6 places after those of the ring before it, so + 6 * r
            // reaches the same control of ring r. Every ring starts with 16 steps, 3 pulses and no
            // rotation, the numbers the tests count from.
            setPlain (p, P::euc1_steps + 6 * r, 16.0f);
            setPlain (p, P::euc1_pulses + 6 * r, 3.0f);
            setPlain (p, P::euc1_rotate + 6 * r, 0.0f);
        }
        // Lets the view take in the values set above before the first mouse event.
        view.timerCallback();
    }

    float value (int index) const { return p.rawValues[(size_t) index]->load(); }
    void down (float x, float y) { view.mouseDown (mouseAt (view, { x, y }, leftClick)); }
    void drag (float x, float y) { view.mouseDrag (mouseAt (view, { x, y }, leftClick)); }
    void wheel (float x, float y, float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        view.mouseWheelMove (mouseAt (view, { x, y }, {}), details);
    }

    // Declared before the view, which is built on it: members are made in this order and destroyed
    // in reverse, so the processor outlives the view.
    VellBrisancaProcessor p;
    RingsView view { p };
    std::vector<int> chosen;
};

// Counts gestures and value changes of one parameter.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
    int changes = 0, begins = 0, ends = 0;
};
} // namespace

TEST (RingsView, DragUpFromALineChangesPulses)
{
    RingsFixture f;
    GestureCounter counter;
    f.p.params[P::euc1_pulses]->addListener (&counter);

    f.down (300.0f, 20.0f); // ring A's line
    // The press alone reports the ring; no drag is needed.
    EXPECT_EQ (f.chosen, std::vector<int> { 0 });
    EXPECT_FALSE (f.view.dragRotates);
    // One pulse is 8 px, so 40 px give 5 and 3 + 5 = 8. The gesture opens and closes within this
    // one drag event, so begins and ends are both 1 while the button is still down.
    f.drag (300.0f, -20.0f); // 40 px up: 5 more
    EXPECT_EQ (f.value (P::euc1_pulses), 8.0f);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
    EXPECT_EQ (counter.changes, 1);
    // 42 px from the press is still 5 whole pulses, so the value stays at 8 and the host hears
    // nothing.
    f.drag (300.0f, -22.0f); // no new value: no gesture
    EXPECT_EQ (counter.begins, 1);
    f.drag (300.0f, -200.0f);
    EXPECT_EQ (f.value (P::euc1_pulses), 16.0f); // never past STEPS
    f.drag (300.0f, 400.0f);
    EXPECT_EQ (f.value (P::euc1_pulses), 0.0f); // down stops at 0
    // The counter is destroyed before the fixture, so it has to leave the parameter's listener
    // list first.
    f.p.params[P::euc1_pulses]->removeListener (&counter);
}

TEST (RingsView, FullTurnRotatesThroughEveryStep)
{
    for (const float direction : { 1.0f, -1.0f })
    {
        RingsFixture f;
        // 95 - 87 = 8: the press is on the circle itself, which makes the drag rotate.
        f.down (97.0f, 8.0f); // the top of ring A
        ASSERT_TRUE (f.view.dragRotates);
        std::set<int> seen;
        for (int k = 1; k <= 360; ++k)
        {
            // The angle starts at the top, and because y grows downwards a positive direction runs
            // clockwise. At one degree per event a step of 22.5 degrees cannot be jumped over.
            const float angle = -juce::MathConstants<float>::halfPi + direction * juce::MathConstants<float>::twoPi * (float) k / 360.0f;
            f.drag (97.0f + 87.0f * std::cos (angle), 95.0f + 87.0f * std::sin (angle));
            seen.insert ((int) f.value (P::euc1_rotate));
        }
        // 16 different values are the whole range 0 to 15, and the full turn has to end at 0 again
        // in both directions.
        EXPECT_EQ (seen.size(), 16u) << direction;
        EXPECT_EQ (f.value (P::euc1_rotate), 0.0f) << direction;
    }

    RingsFixture f; // a short counter-clockwise drag from 0 reaches 15
    f.down (97.0f, 8.0f);
    // One sixteenth of a turn to the left of the top is one step back, and 0 - 1 wraps to 15.
    f.drag (97.0f - 87.0f * std::sin (juce::MathConstants<float>::twoPi / 16.0f), 95.0f - 87.0f * std::cos (juce::MathConstants<float>::twoPi / 16.0f));
    EXPECT_EQ (f.value (P::euc1_rotate), 15.0f);
}

TEST (RingsView, WheelStepsThePickedRingOrPicksFirst)
{
    RingsFixture f;
    f.down (300.0f, 150.0f); // ring D's line
    // Drops the report made by the press, so that what follows comes from the wheel alone.
    f.chosen.clear();
    f.wheel (97.0f, 95.0f, 0.5f); // empty centre: the picked ring
    EXPECT_EQ (f.value (P::euc4_pulses), 4.0f);
    // The wheel reports its ring even though that ring was already the picked one.
    EXPECT_EQ (f.chosen, std::vector<int> { 3 });
    f.wheel (97.0f + 69.6f, 95.0f, -0.5f); // over ring B: picks it, then steps it
    EXPECT_EQ (f.view.chosenRing, 1);
    EXPECT_EQ (f.value (P::euc2_pulses), 2.0f);
    EXPECT_EQ (f.value (P::euc4_pulses), 4.0f);
}

TEST (RingsView, DoubleClickFlipsOnlyThatRing)
{
    RingsFixture f;
    for (int r = 0; r < 4; ++r)
        setPlain (f.p, P::euc1_on + 6 * r, 1.0f);
    f.view.timerCallback();
    f.down (300.0f, 20.0f); // pick ring A
    f.view.mouseDoubleClick (mouseAt (f.view, { 97.0f + 52.2f, 95.0f }, leftClick, 2));
    EXPECT_EQ (f.value (P::euc3_on), 0.0f);
    // Pins the parameter's index. A parameter put in ahead of it would move it, and with it the
    // places the + 6 * r sums count on.
    EXPECT_EQ (P::euc3_on, 131);
    EXPECT_EQ (f.value (P::euc1_on), 1.0f);
    EXPECT_EQ (f.value (P::euc2_on), 1.0f);
    EXPECT_EQ (f.value (P::euc4_on), 1.0f);
    // The double-click on ring C switches it but leaves ring A picked.
    EXPECT_EQ (f.view.chosenRing, 0);
    f.view.mouseDoubleClick (mouseAt (f.view, { 97.0f + 52.2f, 95.0f }, leftClick, 2));
    EXPECT_EQ (f.value (P::euc3_on), 1.0f);
}

TEST (RingsView, DragAfterAMissChangesNothing)
{
    RingsFixture f;
    f.down (300.0f, 20.0f);
    f.drag (300.0f, 0.0f);
    // Read back instead of written as a number: the point is that the value stays, not what it is.
    const float pulses = f.value (P::euc1_pulses);
    // The press has to let go of ring A; if the old target were kept, the long drags below would
    // move its pulses.
    f.down (97.0f, 95.0f); // the centre: no ring, no line
    f.drag (97.0f, -300.0f);
    f.drag (97.0f, 400.0f);
    EXPECT_EQ (f.value (P::euc1_pulses), pulses);
    EXPECT_EQ (f.value (P::euc1_rotate), 0.0f);
}

TEST (RingsView, HitsFlash)
{
    RingsFixture f;
    f.p.player.hits[2].fetch_add (1);
    f.view.timerCallback();
    // A new hit lights the ring at 1 and the same tick already fades it by 0.82. The second tick
    // finds no further hit and only fades: 0.82 * 0.82 = 0.6724.
    EXPECT_FLOAT_EQ (f.view.hitFlash[2], 0.82f);
    EXPECT_EQ (f.view.hitFlash[0], 0.0f);
    f.view.timerCallback();
    EXPECT_FLOAT_EQ (f.view.hitFlash[2], 0.82f * 0.82f);
}

TEST (RingsView, EuclidOffDimsAndMarksNoStep)
{
    RingsFixture f;
    setPlain (f.p, P::euc1_on, 1.0f);
    setPlain (f.p, P::euc1_pulses, 16.0f); // every step of ring A a hit
    // Paints the same fixture under each pair of switches, so the images differ by euclid and
    // active alone.
    auto paintAt = [&f] (bool euclid, bool active)
    {
        setPlain (f.p, P::euclid_on, euclid ? 1.0f : 0.0f);
        f.p.player.active.store (active);
        f.p.player.playheadBeat.store (0.1); // step 0, at the top
        f.view.timerCallback();
        return snapshot (f.view);
    };
    const auto lit = paintAt (true, true);
    const auto litStopped = paintAt (true, false);
    const auto off = paintAt (false, true);
    const auto offStopped = paintAt (false, false);

    // The dot of step 1 (not current): 0.75 of the ring colour lit, 0.3 of that off.
    const auto step1 = juce::Point<float> (97.0f + 87.0f * std::sin (juce::MathConstants<float>::twoPi / 16.0f),
                                           95.0f - 87.0f * std::cos (juce::MathConstants<float>::twoPi / 16.0f)).roundToInt();
    const float bright = lit.getPixelAt (step1.x, step1.y).getBrightness();
    const float dim = off.getPixelAt (step1.x, step1.y).getBrightness();
    EXPECT_GT (bright, 0.5f);
    EXPECT_LT (dim, 0.5f * bright);

    // The current step's frost circle (radius dot + 2 about (97, 8)) only while lit and playing.
    auto differs = [] (const juce::Image& a, const juce::Image& b)
    {
        // The window around the top dot at (97, 8) ends before step 1, near (130, 15), so only the
        // current step is compared.
        for (int y = 0; y < 20; ++y)
            for (int x = 85; x < 110; ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE (differs (lit, litStopped));
    EXPECT_FALSE (differs (off, offStopped));
}

TEST (RingsView, CentreNamesTheChord)
{
    RingsFixture f;
    setPlain (f.p, P::chords_on, 1.0f);
    auto centreWith = [&f] (const juce::String& name)
    {
        // The notes are the same both times, so a difference in the picture can only come from the
        // name.
        installClip (f.p, 2, { 60, 64, 67 }, name);
        f.view.timerCallback();
        return snapshot (f.view);
    };
    const auto a = centreWith ("Dm");
    const auto b = centreWith ("G7");
    bool differs = false;
    for (int y = 87; y < 103; ++y)
        for (int x = 80; x < 115; ++x)
            differs = differs || a.getPixelAt (x, y) != b.getPixelAt (x, y);
    EXPECT_TRUE (differs);
}

TEST (RingsView, Tooltip)
{
    VellBrisancaProcessor p;
    RingsView rings (p);
    EXPECT_EQ (rings.getTooltip(),
               "Click a ring to choose it; drag round it to ROTATE; the wheel (or up / down on its line) for PULSES; "
               "double-click: on / off");
}
