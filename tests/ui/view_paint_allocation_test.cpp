// The views that repaint on every frame allocate nothing of their own once
// their first frame has filled what they keep: no strings, paths, fonts,
// shadings or saved states made per frame. They paint into a context whose
// clip is empty, which counts what the views and the framework calls they
// make allocate before any pixel is touched (the software renderer itself
// allocates for every shape it fills).

#include "engine/BrisancaEngine.h"
#include "tests/AllocationCounter.h"
#include "tests/ViewTestKit.h"
#include "tests/WallTestKit.h"
#include "ui/views/ChordStrip.h"
#include "ui/views/EnvelopeView.h"
#include "ui/views/FxScope.h"
#include "ui/views/RingsView.h"
#include "ui/views/VortexView.h"
#include "ui/views/WallLabels.h"
#include "ui/views/WallStrip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;
using namespace vell::testkit;

namespace
{
// Every picture busy: each effect on, the vocoder's bands lit, voices
// sounding, the scope rings full of a tone, and the player running its
// chords, four rings and the REMOLINO.
void makeBusy (VellBrisancaProcessor& p)
{
    // Pairs of a parameter's index and its value in the parameter's own units, not scaled to 0 to
    // 1.
    const std::pair<int, float> settings[] {
        { P::fx1_type, 1.0f },      { P::fx1_mix, 0.8f },      { P::fx2_type, 4.0f },       { P::fx2_mix, 0.6f },
        { P::echo_mix, 0.35f },     { P::echo_feedback, 0.55f }, { P::echo_wow, 0.4f },      { P::echo_type, 3.0f },
        { P::space_mix, 0.3f },     { P::space_decay, 3.0f },  { P::space_type, 4.0f },     { P::master_tape, 0.5f },
        { P::master_tilt, 0.6f },   { P::voc_mix, 0.5f },      { P::voc_bands, 20.0f },     { P::chords_on, 1.0f },
        { P::euclid_on, 1.0f },     { P::remolino_on, 1.0f },  { P::rem_sparks, 12.0f },    { P::ramp_shape, 1.0f },
    };
    for (const auto& [index, value] : settings)
        setPlain (p, index, value);
    // The rings' parameters lie in blocks of six, so 6 * r steps from one ring to the same setting
    // of the next. Ring r = 1 gets 13 steps, 5 pulses and note 0, so the rings differ from each
    // other.
    for (int r = 0; r < 4; ++r)
    {
        setPlain (p, P::euc1_on + 6 * r, 1.0f);
        setPlain (p, P::euc1_steps + 6 * r, (float) (16 - 3 * r));
        setPlain (p, P::euc1_pulses + 6 * r, (float) (3 + 2 * r));
        setPlain (p, P::euc1_note + 6 * r, (float) (r - 1));
    }
    // No audio is processed in these tests, so the modulated values are filled in by hand. This
    // has to follow the settings above, or it would copy the values from before them.
    for (int i = 0; i < numParams; ++i)
        p.engine.shownModulated[i].store (p.rawValues[(size_t) i]->load());

    // A sine of height 0.5 that repeats about every 90 samples, so the 2048 samples written to
    // each ring hold some 23 cycles.
    for (auto& ring : p.engine.scopes)
        for (int i = 0; i < 2048; ++i)
            ring.data[i].store (0.5f * (float) std::sin (0.07 * i));
    for (auto& band : p.engine.vocoder.bandLevels)
        band.store (0.4f);
    for (int v = 0; v < BrisancaEngine::numVoices; ++v)
    {
        // Levels and positions are stored straight into the atomics. The positions lie 0.05 apart,
        // so the voices don't all fall on one spot.
        p.engine.voiceLevels[v].store (0.6f);
        p.engine.voicePositions[v].store (0.05f * (float) v);
    }
    p.engine.activeVoices.store (4);

    installClip (p, 6, { 48, 52, 55, 59 });
    // The player is only marked as running and its play head placed by hand, so nothing moves
    // between two frames unless a view moves it.
    p.player.active.store (true);
    p.player.playheadBeat.store (5.3);
    p.player.lastNote[PlayerSource::remolino].store (64);
}

// Holds a way to make the view and not the view itself, so that each scale starts with a new one
// that has kept nothing yet.
struct ViewCase
{
    const char* name;
    std::function<std::unique_ptr<juce::Component> (VellBrisancaProcessor&)> make;
    juce::Rectangle<int> size;
};

// For views built from the processor alone. The view type can't be deduced and has to be named at
// the call.
template <typename View>
std::function<std::unique_ptr<juce::Component> (VellBrisancaProcessor&)> maker()
{
    return [] (VellBrisancaProcessor& p) { return std::make_unique<View> (p); };
}

// A scope also needs its kind, which is captured by value because the returned function outlives
// this call.
std::function<std::unique_ptr<juce::Component> (VellBrisancaProcessor&)> scopeOf (FxScope::Kind kind)
{
    return [kind] (VellBrisancaProcessor& p) { return std::make_unique<FxScope> (p, kind); };
}

// A context over `size` at `scale` whose clip is empty.
struct Nowhere
{
    // The image covers the scaled size, rounded: 356 by 96 at 1.8 gives 641 by 173. A software
    // image is asked for by name so that the platform's native image type is not used instead.
    Nowhere (juce::Rectangle<int> size, float scale)
        : image (juce::Image::ARGB, juce::roundToInt ((float) size.getWidth() * scale), juce::roundToInt ((float) size.getHeight() * scale),
                 true, juce::SoftwareImageType()),
          g (image)
    {
        // The scale is put into the context so that views which depend on the pixel scale meet the
        // one under test, even though no pixel is drawn.
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (juce::Rectangle<int>());
    }
    // Must stay declared before the graphics context: that is built from the image and has to be
    // destroyed before it.
    juce::Image image;
    juce::Graphics g;
};
} // namespace

TEST (ViewPaint, AllocatesNothingAfterTheFirstFrame)
{
    const ViewCase views[] {
        { "FX 1", scopeOf (FxScope::Kind::fx1), { 0, 0, 356, 96 } },
        { "FX 2", scopeOf (FxScope::Kind::fx2), { 0, 0, 356, 96 } },
        { "ECHO", scopeOf (FxScope::Kind::echo), { 0, 0, 356, 96 } },
        { "SPACE", scopeOf (FxScope::Kind::space), { 0, 0, 356, 96 } },
        { "MASTER", scopeOf (FxScope::Kind::master), { 0, 0, 356, 96 } },
        { "VOCODER", scopeOf (FxScope::Kind::vocoder), { 0, 0, 356, 112 } },
        { "chord strip", maker<ChordStrip>(), { 0, 0, 356, 100 } },
        { "rings", maker<RingsView>(), { 0, 0, 356, 190 } },
        { "vortex", maker<VortexView>(), { 0, 0, 356, 210 } },
        { "envelope", maker<EnvelopeView>(), { 0, 0, 356, 72 } },
    };
    // One processor serves all the views, as its state is set once here.
    VellBrisancaProcessor p;
    makeBusy (p);
    for (const auto& view : views)
        for (const float scale : { 1.0f, 1.8f })
        {
            auto component = view.make (p);
            component->setBounds (view.size);
            component->setVisible (true);
            // The view is held as a plain component, so its timer side is reached by a cast. A
            // view that is not a timer makes the reference cast throw, and the test fails.
            auto& timer = dynamic_cast<juce::Timer&> (*component);
            Nowhere nowhere (view.size, scale);
            // The first tick and paint fill what the view keeps, in the same context that is
            // measured later. Without them the first frame's allocations would be counted.
            timer.timerCallback();
            component->paint (nowhere.g);
            // The second tick stays outside the count: only painting has to be free of
            // allocations, while a tick may still allocate.
            timer.timerCallback();
            EXPECT_EQ (allocationsDuring ([&] { component->paint (nowhere.g); }), 0) << view.name << " at " << scale;
        }
}

// The wall with a sound, its figures, words and strip over its light.
TEST (ViewPaint, WallAllocatesNothingAfterTheFirstFrame)
{
    // Each state is a name for the failure text and a step that changes the busy rig. The first
    // changes nothing.
    const std::pair<const char*, std::function<void (WallRig&)>> states[] {
        { "the player running", [] (WallRig&) {} },
        { "CHOP slices and a gesture's word", [] (WallRig& rig)
          {
              setPlain (rig.processor, P::chop_mode, 1.0f);
              setPlain (rig.processor, P::chop_slices, 8.0f);
              rig.wall.touch.word = "DENSITY 0.50";
          } },
    };
    for (const auto& [name, setUp] : states)
        for (const float scale : { 1.0f, 1.8f })
        {
            // A new rig for each state and scale, so that no settings or kept drawings carry over
            // from the case before.
            WallRig rig;
            makeBusy (rig.processor);
            rig.install (wallSound());
            // Runs after the sound is installed and before the first frame, so the frame that
            // fills the kept drawings already shows the state being measured.
            setUp (rig);
            Nowhere nowhere (rig.wall.getLocalBounds(), scale);
            rig.frame();
            rig.wall.paint (nowhere.g);
            rig.frame();
            EXPECT_EQ (allocationsDuring ([&] { rig.wall.paint (nowhere.g); }), 0) << name << " at " << scale;
        }
}

// The wall's words and strip in the states the wall above does not reach.
TEST (ViewPaint, WallWordsAndStripAllocateNothingWhenDrawnAgain)
{
    const float w = 578.0f, h = 414.0f;
    const juce::Rectangle<float> wallArea (80.0f, 60.0f, 400.0f, 300.0f), strip (500.0f, 60.0f, 30.0f, 300.0f);
    const std::vector<float> peaks (300, 0.5f);
    // Made once out here, because a string or vector built inside a drawing would be counted as an
    // allocation of that drawing.
    const juce::String name ("stone"), missing ("/sounds/gone.wav"), chord ("Am7"), hint ("drag up and down");
    const std::pair<const char*, std::function<void (juce::Graphics&)>> drawings[] {
        { "top lines", [&] (juce::Graphics& g) { drawTopLines (g, w, h, name, soundFacts (132300, 44100.0, 0.5f)); } },
        { "no sound", [&] (juce::Graphics& g) { drawNoSoundLines (g, w, h, {}); } },
        { "sound missing", [&] (juce::Graphics& g) { drawNoSoundLines (g, w, h, missing); } },
        { "card", [&] (juce::Graphics& g) { drawCard (g, { 150.0f, 150.0f, 260.0f, 120.0f }); } },
        { "listening", [&] (juce::Graphics& g) { drawTakeStatus (g, wallArea, InputTakeState::armed, 0.0f, 0.3f); } },
        { "laying down", [&] (juce::Graphics& g) { drawTakeStatus (g, wallArea, InputTakeState::recording, 0.4f, 0.3f); } },
        { "bottom row", [&] (juce::Graphics& g) { drawBottomRow (g, w, h, 5, chord, 0.3f); } },
        { "hint", [&] (juce::Graphics& g) { drawHintChip (g, w, h, hint, false); } },
        { "drop overlay", [&] (juce::Graphics& g) { drawDropOverlay (g, w, h); } },
        { "strip", [&] (juce::Graphics& g)
          {
              drawStripPeaks (g, strip, peaks, 0.0f, 1.0f, 0.2f, 0.6f);
              drawStripHandles (g, strip, 0.0f, 1.0f, 0.4f, false);
          } },
    };
    for (const auto& [what, draw] : drawings)
    {
        Nowhere nowhere ({ 0, 0, 578, 414 }, 1.0f);
        // These are free functions without a tick, so one uncounted drawing is enough to fill what
        // they keep. The second, with the same arguments and context, is counted.
        draw (nowhere.g);
        EXPECT_EQ (allocationsDuring ([&] { draw (nowhere.g); }), 0) << what;
    }
}
