/*
 * Checks the envelope, vortex, ring and chord views by painting them off screen from a processor
 * whose parameters and player state the tests set directly. Settings go into the processor first,
 * then a view gets its size and one tick called by hand, and the resulting picture is read back
 * pixel by pixel. The pixel positions hold for the view size used beside them, so a change of
 * layout moves them. Where the vortex clock matters, it is set after the tick and just before the
 * snapshot, which makes the spark's place repeatable.
 */
#include "engine/BrisancaEngine.h"
#include "tests/KitTestKit.h"
#include "tests/ViewTestKit.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/views/ChordStrip.h"
#include "ui/views/EnvelopeView.h"
#include "ui/views/FxScope.h"
#include "ui/views/PlayerMaths.h"
#include "ui/views/RingsView.h"
#include "ui/views/VortexView.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;
using namespace vell::testkit;

namespace
{
// Blue is left out of the test: green must pass 90 and beat red by more than 40. A grey or white
// pixel fails however bright it is, since its green equals its red.
bool mintish (juce::Colour c) { return c.getGreen() > 90 && c.getGreen() > c.getRed() + 40; }

// A template because juce::Component has no timerCallback to call through a base reference.
// Settings the picture depends on should be stored before this runs, as it gives the view its one
// tick.
template <typename View>
void show (View& view, int w, int h)
{
    view.setBounds (0, 0, w, h);
    view.setVisible (true);
    view.timerCallback();
}
} // namespace

// 300 x 100: the curve from x 10, 246 wide, between y 8 and 92; the meter at x 272, 22 x 84.
TEST (EnvelopeView, ShortestEnvelope)
{
    VellBrisancaProcessor p;
    EnvelopeView view (p);
    setPlain (p, P::attack, 0.0f);
    setPlain (p, P::decay, 0.005f);
    setPlain (p, P::sustain, 0.5f);
    setPlain (p, P::release, 0.01f);
    show (view, 300, 100);
    const auto image = snapshot (view);
    for (const int y : { 20, 50, 80 })
        EXPECT_TRUE (mintish (image.getPixelAt (10, y))) << y; // the attack rises straight up at x 10
    // Level 0.5 lies at 92 - 0.5 x 84 = 50. Row 30 would be a level of about 0.74, so it must stay
    // free of the curve.
    EXPECT_TRUE (mintish (image.getPixelAt (150, 50)));         // the sustain at half height
    EXPECT_FALSE (mintish (image.getPixelAt (150, 30)));
}

// Painted before its first tick (a page just opened), the view already shows
// the sound's envelope, not a flat line.
TEST (EnvelopeView, TheFirstPictureShowsTheSettings)
{
    VellBrisancaProcessor p;
    setPlain (p, P::attack, 0.0f);
    setPlain (p, P::decay, 0.005f);
    setPlain (p, P::sustain, 0.5f);
    setPlain (p, P::release, 0.01f);
    // Built after the settings are stored, and show() is left out on purpose, as it would tick the
    // view.
    EnvelopeView view (p);
    view.setBounds (0, 0, 300, 100);
    const auto image = snapshot (view);
    EXPECT_TRUE (mintish (image.getPixelAt (150, 50))); // the sustain at half height
    EXPECT_FALSE (mintish (image.getPixelAt (150, 91)));
}

TEST (EnvelopeView, SustainTopAndBottom)
{
    VellBrisancaProcessor p;
    EnvelopeView view (p);
    setPlain (p, P::attack, 0.5f);
    setPlain (p, P::decay, 0.5f);
    setPlain (p, P::release, 0.5f);
    // Full sustain lies at 92 - 84 = 8. Zero lies on the lower edge at 92, so the row just inside
    // it, 91, is read. One view serves both rounds and has to follow the changed sustain.
    for (const auto& [sustain, y] : { std::pair { 1.0f, 8 }, std::pair { 0.0f, 91 } })
    {
        setPlain (p, P::sustain, sustain);
        show (view, 300, 100);
        const auto image = snapshot (view);
        // Halfway along the decay, the curve is already at the sustain level.
        EXPECT_TRUE (mintish (image.getPixelAt (130, y))) << sustain;
        EXPECT_FALSE (mintish (image.getPixelAt (130, 50))) << sustain;
    }
}

TEST (EnvelopeView, QuietVoicesAreNotDrawn)
{
    VellBrisancaProcessor p;
    EnvelopeView view (p);
    show (view, 300, 100);
    const juce::Rectangle<int> meter (273, 8, 20, 84);
    p.engine.voiceLevels[0].store (0.001f);
    // The area is 20 x 84 = 1680 pixels, one column inside the meter on each side, and all of them
    // must still count as black at a level of 0.001.
    EXPECT_EQ (count (snapshot (view), fjord().black, meter, 6), meter.getWidth() * meter.getHeight());
    p.engine.voiceLevels[0].store (0.5f);
    p.engine.voiceLevels[5].store (1.0f);
    const auto image = snapshot (view);
    EXPECT_GT (image.getPixelAt (274, 50).getBrightness(), 0.3f); // voice 0 at half height in column 0
    EXPECT_GT (image.getPixelAt (280, 8).getBrightness(), 0.3f);  // voice 5 at the top of column 1
}

// 300 x 200: centre (150, 100), R 90.
TEST (VortexView, OffDimsAndDriftsWithTheClock)
{
    VellBrisancaProcessor p;
    VortexView view (p);
    setPlain (p, P::rem_sparks, 1.0f);
    setPlain (p, P::rem_spin, 1.0f);
    setPlain (p, P::rem_wild, 0.0f);
    setPlain (p, P::rem_gates, 1.0f);
    setPlain (p, P::remolino_on, 0.0f);
    p.player.active.store (true);
    // The playhead stands at beat 2 while the clock below gives beat 1, so finding the head at
    // beat 1's place shows that the switched-off view follows its clock and not the player.
    p.player.playheadBeat.store (2.0);
    show (view, 300, 200);
    view.clock = 2.0f; // two seconds: one beat, a quarter turn at SPIN 1

    const auto image = snapshot (view);
    const auto head = sparkPosition (0, { 1, 1.0f, 0.0f }, 1.0, { 150.0f, 100.0f }, 90.0f).roundToInt();
    // A quarter turn from the top points right: 204 is 54 pixels from the centre, 0.6 of the
    // radius 90.
    EXPECT_EQ (head, juce::Point<int> (204, 100));
    const auto offHead = image.getPixelAt (head.x, head.y);
    EXPECT_GT (offHead.getBrightness(), 0.2f);

    setPlain (p, P::remolino_on, 1.0f);
    p.player.active.store (false);
    view.timerCallback();
    // Set again after the tick, so that both pictures have the head on the same pixel and differ
    // there in brightness alone.
    view.clock = 2.0f;
    const auto onHead = snapshot (view).getPixelAt (head.x, head.y);
    EXPECT_GT (onHead.getBrightness(), offHead.getBrightness() * 1.5f);
}

TEST (VortexView, LedgesAndRangeCircles)
{
    VellBrisancaProcessor p;
    VortexView view (p);
    setPlain (p, P::remolino_on, 1.0f);
    setPlain (p, P::rem_sparks, 1.0f);
    setPlain (p, P::rem_wild, 0.0f);
    setPlain (p, P::rem_gates, 1.0f);
    setPlain (p, P::rem_range, 4.0f);
    show (view, 300, 200);
    view.clock = 0.0f; // the spark at the top-left of its path
    const auto image = snapshot (view);

    // One ledge, straight up, in frost; none to the right.
    EXPECT_GT (image.getPixelAt (150, 70).getBrightness(), 0.3f);
    EXPECT_LT (image.getPixelAt (180, 100).getBrightness(), 0.1f);

    // Five circles cross the line straight down from the centre.
    int runs = 0;
    bool inside = false;
    for (int y = 101; y < 200; ++y)
    {
        const bool lit = ! near (image.getPixelAt (150, y), fjord().black, 4);
        // Counts steps from dark to lit, so a circle several pixels thick counts once: dark, lit,
        // lit, dark, lit gives 2.
        runs += lit && ! inside ? 1 : 0;
        inside = lit;
    }
    EXPECT_EQ (runs, 5);
}

TEST (VortexView, HitSwellsTheHeads)
{
    VellBrisancaProcessor p;
    VortexView view (p);
    setPlain (p, P::remolino_on, 1.0f);
    show (view, 300, 200);
    EXPECT_EQ (view.hitFlash, 0.0f);
    // The counter keeps its value between ticks, so the view must compare it with its own
    // hitCount. The second tick finds nothing new, and the flash fades to 0.8 x 0.8 = 0.64 instead
    // of starting again.
    p.player.hits[PlayerSource::remolino].fetch_add (1);
    view.timerCallback();
    EXPECT_FLOAT_EQ (view.hitFlash, 0.8f); // head radius 3 + 2.5 x 0.8 = 5
    view.timerCallback();
    EXPECT_FLOAT_EQ (view.hitFlash, 0.64f);
    EXPECT_EQ (view.hitCount, 1);
}

TEST (VortexView, NamesTheLastNoteOnlyWhilePlaying)
{
    VellBrisancaProcessor p;
    VortexView view (p);
    p.player.lastNote[PlayerSource::remolino].store (61);
    const juce::Rectangle<int> noteArea (232, 6, 60, 14);
    struct Case
    {
        bool on, active;
        bool named;
    };
    // The last note stays 61 throughout, so a missing name comes from the two flags. The name
    // counts as shown when fewer than all 60 x 14 = 840 pixels of its area are black.
    for (const auto c : { Case { true, true, true }, Case { true, false, false }, Case { false, true, false } })
    {
        setPlain (p, P::remolino_on, c.on ? 1.0f : 0.0f);
        setPlain (p, P::rem_sparks, 1.0f);
        p.player.active.store (c.active);
        p.player.playheadBeat.store (0.0);
        show (view, 300, 200);
        const auto image = snapshot (view);
        EXPECT_EQ (count (image, fjord().black, noteArea, 6) < noteArea.getWidth() * noteArea.getHeight(), c.named)
            << c.on << c.active;
    }
}

// Nothing is compared here: the test passes if ticking, painting and dragging get through sizes
// too small for the views' margins, zero included.
TEST (PlayerViews, EveryViewPaintsAtAnySize)
{
    VellBrisancaProcessor p;
    installClip (p, 9, { 40, 52, 55, 59, 62 });
    setPlain (p, P::chords_on, 1.0f);
    setPlain (p, P::euclid_on, 1.0f);
    setPlain (p, P::remolino_on, 1.0f);
    p.player.active.store (true);
    ChordStrip strip (p);
    RingsView rings (p);
    EnvelopeView envelope (p);
    VortexView vortex (p);
    for (juce::Component* view : std::initializer_list<juce::Component*> { &strip, &rings, &envelope, &vortex })
        for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (11, 3), juce::Point<int> (30, 16) })
        {
            view->setBounds (0, 0, size.x, size.y);
            view->setVisible (true);
            // A cross-cast from Component to Timer, which works because each listed view derives
            // from both. A view that is no Timer would give a null pointer here.
            dynamic_cast<juce::Timer*> (view)->timerCallback();
            // JUCE does not allow an image without width or height, so the 0 x 0 view is painted
            // into a single pixel.
            juce::Image image (juce::Image::ARGB, std::max (size.x, 1), std::max (size.y, 1), true);
            juce::Graphics g (image);
            view->paintEntireComponent (g, false);
        }
    rings.setBounds (0, 0, 11, 3);
    rings.mouseDown (mouseAt (rings, { 5.0f, 1.0f }, leftClick));
    rings.mouseDrag (mouseAt (rings, { 5.0f, 0.0f }, leftClick));
}

TEST (VortexView, LabelWords)
{
    for (const bool on : { true, false })
    {
        VellBrisancaProcessor p;
        VortexView view (p);
        setPlain (p, P::remolino_on, on ? 1.0f : 0.0f);
        setPlain (p, P::rem_sparks, 1.0f);
        setPlain (p, P::rem_wild, 0.0f);
        show (view, 400, 200);
        view.clock = 4.0f; // beat 2: the spark at the bottom, its trail to the right
        const auto image = snapshot (view);

        // The label is drawn a second time with plain calls, inset by 8 and 6 pixels (400 - 16 =
        // 384, 200 - 12 = 188). Font, colours and inset must match the view's own, because the
        // comparison allows no tolerance.
        juce::Image expected (juce::Image::ARGB, 400, 200, true);
        {
            // The inner block ends the drawing context before the pixels are read.
            juce::Graphics g (expected);
            g.setColour (fjord().black);
            g.fillRoundedRectangle (0.0f, 0.0f, 400.0f, 200.0f, 3.0f);
            g.setFont (LookAndFeel::heading (10.0f));
            g.setColour (on ? fjord().snow : fjord().mist);
            g.drawText (on ? "REMOLINO" : "REMOLINO  OFF", juce::Rectangle<float> (8.0f, 6.0f, 384.0f, 188.0f),
                        juce::Justification::topLeft, false);
        }
        int differing = 0;
        // Compares 14 rows of 124 columns around the words. The window reaches past the shorter
        // label, so a leftover "OFF" would show up as differing pixels.
        for (int y = 4; y < 18; ++y)
            for (int x = 6; x < 130; ++x)
                differing += image.getPixelAt (x, y) == expected.getPixelAt (x, y) ? 0 : 1;
        EXPECT_EQ (differing, 0) << on;
    }
}
