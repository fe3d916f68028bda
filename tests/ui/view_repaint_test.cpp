// The views' ticks repaint only when their picture changes: the envelope and
// the chord strip while their values stand still draw nothing anew, the
// vortex turns on its own clock, the meters follow their readings. Views on a
// page not shown run no timer at all.

#include "engine/BrisancaEngine.h"
#include "tests/RepaintRecorder.h"
#include "tests/ViewTestKit.h"
#include "tools/RampMeter.h"
#include "ui/editor/InputMeter.h"
#include "ui/views/ChordStrip.h"
#include "ui/views/EnvelopeView.h"
#include "ui/views/FxScope.h"
#include "ui/views/TickWhileVisible.h"
#include "ui/views/VortexView.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;
using namespace vell::testkit;

namespace
{
// A view on its own, visible, whose repaints are recorded.
template <typename View>
struct Shown
{
    // The recorder is already listening when this body runs, so the repaints that setting the
    // bounds and showing the view cause are recorded too.
    explicit Shown (VellBrisancaProcessor& p) : view (p)
    {
        view.setBounds (0, 0, 300, 100);
        view.setVisible (true);
    }

    // One tick; whether it asked for a repaint.
    bool tick()
    {
        // Drops what was recorded before, such as repaints from the set-up, so the answer is about
        // this tick alone.
        repaints.clear();
        view.timerCallback();
        return repaints.any();
    }

    // Must stay declared before the recorder, which is built from the view and has to go first.
    View view;
    RepaintRecorder repaints { view };
};
} // namespace

TEST (ViewRepaint, TheEnvelopeRepaintsWhenAStageOrAVoiceMoves)
{
    VellBrisancaProcessor p;
    Shown<EnvelopeView> envelope (p);
    // The first tick has no earlier picture to compare with, so it has to repaint. The second sees
    // the same values and must not.
    EXPECT_TRUE (envelope.tick()) << "the first picture";
    EXPECT_FALSE (envelope.tick());

    setPlain (p, P::attack, 0.3f);
    EXPECT_TRUE (envelope.tick());
    EXPECT_FALSE (envelope.tick());

    p.engine.voiceLevels[3].store (0.5f);
    EXPECT_TRUE (envelope.tick());
    // The level moves by 0.0001, at most 0.01 of a pixel in a view 100 high, so the picture would
    // not visibly change.
    p.engine.voiceLevels[3].store (0.5001f);
    EXPECT_FALSE (envelope.tick()) << "less than a quarter pixel";
    // A voice that falls silent has to repaint once more, or its mark would stay on the screen.
    p.engine.voiceLevels[3].store (0.0f);
    EXPECT_TRUE (envelope.tick());
}

TEST (ViewRepaint, TheChordStripRepaintsWhileItsPlayHeadMoves)
{
    VellBrisancaProcessor p;
    Shown<ChordStrip> strip (p);
    // Uses up the first picture's repaint, so that the next tick shows whether a still strip stays
    // quiet.
    strip.tick();
    EXPECT_FALSE (strip.tick()) << "no chords yet";

    installClip (p, 4, { 60, 64, 67 });
    EXPECT_TRUE (strip.tick()) << "a new clip";
    EXPECT_FALSE (strip.tick());

    setPlain (p, P::chords_on, 1.0f);
    p.player.active.store (true);
    // The step from 1.0 to 1.1 shows that a small move of the play head is enough, not only a jump
    // to another beat.
    for (const double beat : { 1.0, 1.1, 5.5 })
    {
        p.player.playheadBeat.store (beat);
        EXPECT_TRUE (strip.tick()) << beat;
    }
    // The player is still marked as running here: it is the movement that calls for a repaint, not
    // the running.
    EXPECT_FALSE (strip.tick()) << "a play head that stands";

    p.player.active.store (false);
    EXPECT_TRUE (strip.tick()) << "the player stopped";
    EXPECT_FALSE (strip.tick());
}

TEST (ViewRepaint, TheVortexTurnsOnItsOwnClock)
{
    VellBrisancaProcessor p;
    Shown<VortexView> vortex (p);
    // Nothing is changed between the ticks, so each repaint comes from the view's own turning.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (vortex.tick()) << i;
}

TEST (ViewRepaint, MetersRepaintWhenTheirReadingChanges)
{
    VellBrisancaProcessor p;
    InputMeter input (p);
    RampMeter wind (p);
    // The casts give both pointers one type, which the braced list needs.
    for (juce::Component* meter : { (juce::Component*) &input, (juce::Component*) &wind })
    {
        meter->setBounds (0, 0, 120, 40);
        meter->setVisible (true);
    }
    RepaintRecorder inputRepaints (input), windRepaints (wind);
    EXPECT_TRUE (inputRepaints.settle());
    EXPECT_TRUE (windRepaints.settle());
    inputRepaints.clear();
    // Here the meters' own timers run, unlike the ticks called by hand above, so messages have to
    // be pumped for a needless repaint to show.
    pumpMessages (150);
    EXPECT_FALSE (inputRepaints.any() || windRepaints.any()) << "silence and still air";

    p.engine.inputLevel.store (0.5f);
    setPlain (p, P::ramp_shape, 1.0f);
    p.engine.rampValue.store (0.7f);
    // Waits until both have repainted, since each meter ticks by itself and they need not do so
    // together. The text tells which one failed.
    EXPECT_TRUE (pumpUntil ([&] { return inputRepaints.any() && windRepaints.any(); }))
        << "input " << inputRepaints.any() << ", wind " << windRepaints.any();
}

TEST (ViewRepaint, ATimerRunsOnlyWhileItsViewAndItsParentsAreVisible)
{
    // The callback does nothing, because only whether the timer is running matters here.
    struct Idle : juce::Timer
    {
        void timerCallback() override {}
    };
    juce::Component window, page, view;
    Idle timer;
    window.setVisible (true);
    window.addAndMakeVisible (page);
    page.addChildComponent (view);
    // Declared after the view and the timer it is given, so it is destroyed before them.
    TickWhileVisible ticking (view, timer, 33);
    EXPECT_FALSE (timer.isTimerRunning()) << "the view is hidden";

    view.setVisible (true);
    EXPECT_TRUE (timer.isTimerRunning());
    EXPECT_EQ (timer.getTimerInterval(), 33);
    page.setVisible (false);
    EXPECT_FALSE (timer.isTimerRunning()) << "its page is hidden";
    page.setVisible (true);
    EXPECT_TRUE (timer.isTimerRunning());
    window.setVisible (false);
    EXPECT_FALSE (timer.isTimerRunning()) << "a parent further up is hidden";
    // Shown again so that the hidden page below is the only reason left for the timer to stop.
    window.setVisible (true);

    juce::Component otherPage; // hidden
    window.addChildComponent (otherPage);
    // Adding the view here also takes it off its old page, so this is a change of parent and not
    // of the view's own visibility.
    otherPage.addAndMakeVisible (view);
    EXPECT_FALSE (timer.isTimerRunning()) << "moved onto a hidden page";
    otherPage.setVisible (true);
    EXPECT_TRUE (timer.isTimerRunning());
    // Taken off before otherPage, declared later than the view, is destroyed at the end of the
    // test.
    otherPage.removeChildComponent (&view);
}

TEST (ViewRepaint, ThePlayerViewsAndScopesOfAHiddenPageRunNoTimer)
{
    VellBrisancaProcessor p;
    juce::Component page;
    EnvelopeView envelope (p);
    FxScope scope (p, FxScope::Kind::master);
    // The views are made visible themselves, but a new component starts hidden and the page has
    // not been shown, so their timers must stay off.
    for (juce::Component* view : { (juce::Component*) &envelope, (juce::Component*) &scope })
        page.addAndMakeVisible (view);
    EXPECT_FALSE (envelope.isTimerRunning());
    EXPECT_FALSE (scope.isTimerRunning());

    page.setVisible (true);
    EXPECT_TRUE (envelope.isTimerRunning());
    EXPECT_TRUE (scope.isTimerRunning());
    page.removeAllChildren();
}
