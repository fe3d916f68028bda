/*
 * Drives FxScope without a running user interface or, for the most part, any audio. Tests put
 * samples into the engine's scope rings or set levels and parameters by hand, call timerCallback()
 * for one tick, then read the scope's smoothed values and histories directly. Tests of the drawing
 * instead render a snapshot and look at single pixels or count lit runs along one row. Time moves
 * only by explicit ticks or by setting the clock, so decay can be checked against exact factors.
 */
#include "engine/BrisancaEngine.h"
#include "tests/AllocationCounter.h"
#include "tests/KitTestKit.h"
#include "tests/ViewTestKit.h"
#include "ui/views/FxScope.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;
using namespace vell::testkit;

namespace
{
// Fills the whole of scope ring `ring` with `sample(i)`, i = 0 the oldest, and
// leaves its write index at 0.
void fillRing (VellBrisancaProcessor& processor, int ring, const std::function<float (int)>& sample)
{
    auto& r = processor.engine.scopes[ring];
    for (int i = 0; i < 2048; ++i)
        r.data[i].store (sample (i));
    // Index 0 makes slot 0 the oldest sample and slot 2047 the newest, so slot order is time
    // order. Any other value would rotate the signal in time.
    r.writeIndex.store (0);
}

// The scope needs both a size and visibility: a tick on a hidden one changes nothing, as
// HiddenScopeKeepsEverything shows. The processor must outlive the returned scope.
std::unique_ptr<FxScope> visibleScope (VellBrisancaProcessor& p, FxScope::Kind kind, int w = 360, int h = 120)
{
    auto scope = std::make_unique<FxScope> (p, kind);
    scope->setBounds (0, 0, w, h);
    scope->setVisible (true);
    return scope;
}

// Lengths of runs of pixels in row y, x0..x1, that differ from the panel's black.
int runsInRow (const juce::Image& image, int y, int x0, int x1)
{
    int runs = 0;
    bool inside = false;
    for (int x = x0; x < x1; ++x)
    {
        // A run is counted at its first lit pixel, so the result is how many runs there are: lit,
        // lit, dark, lit gives 2. A run already under way at x0 counts, and x1 itself is not
        // looked at.
        const bool lit = ! near (image.getPixelAt (x, y), fjord().black, 6);
        runs += lit && ! inside ? 1 : 0;
        inside = lit;
    }
    return runs;
}
} // namespace

TEST (FxScope, SpectrumOfASineOnABinCentre)
{
    VellBrisancaProcessor p;
    auto scope = visibleScope (p, FxScope::Kind::fx1);
    const int bin = 100;
    fillRing (p, ScopeTap::fx1In, sine (bin / 1024.0, 1.0f));
    fillRing (p, ScopeTap::fx1Out, [] (int) { return 0.0f; });
    scope->timerCallback();

    // Finds the band that holds bin 100, the first whose last bin reaches it. This relies on the
    // bands rising in frequency.
    int band = 0;
    while (scope::bandBins (band, 44100.0).last < bin)
        ++band;
    // A full-scale sine reads 0 dB in its band, while silence sits on the floor of -90 dB.
    EXPECT_NEAR (scope->inBands[(size_t) band], 0.0f, 0.1f);
    EXPECT_EQ (scope->outBands[(size_t) band], -90.0f);
    EXPECT_NEAR (scope->peakIn, 1.0f, 1e-3f);
    EXPECT_EQ (scope->peakOut, 0.0f);

    // Silence falls by a fifth of the gap per tick.
    fillRing (p, ScopeTap::fx1In, [] (int) { return 0.0f; });
    const float before = scope->inBands[(size_t) band];
    scope->timerCallback();
    // A fifth of the way to -90 is before + 0.2 * (-90 - before) = 0.8 * before - 18, so a band at
    // 0 dB drops to -18. The clock has gained 1/30 s on each of the two ticks.
    EXPECT_NEAR (scope->inBands[(size_t) band], 0.8f * before - 18.0f, 1e-3f);
    EXPECT_NEAR (scope->clock, 2.0f / 30.0f, 1e-6f);
}

// At 44100 Hz a thirtieth of a second is 1470 samples, all of them 1, so the RMS is 1. At 192000
// Hz it would be 6400, more than the ring holds, so all 2048 count and the zeros pull the RMS down
// to about 0.85. At 1000 Hz only some 33 of the newest are taken.
TEST (FxScope, WetSignalsCopyAThirtiethOfASecond)
{
    struct Case
    {
        double rate;
        float rms;
    };
    // The newest 1470 samples are 1, the rest 0.
    for (const auto c : { Case { 44100.0, 1.0f }, Case { 192000.0, std::sqrt (1470.0f / 2048.0f) }, Case { 1000.0, 1.0f } })
        for (const auto kind : { FxScope::Kind::echo, FxScope::Kind::space })
        {
            VellBrisancaProcessor p;
            p.engine.sampleRate = c.rate;
            auto scope = visibleScope (p, kind);
            fillRing (p, kind == FxScope::Kind::echo ? ScopeTap::echo : ScopeTap::space,
                      [] (int i) { return i >= 2048 - 1470 ? 1.0f : 0.0f; });
            scope->timerCallback();
            EXPECT_NEAR (scope->history[0], c.rms, 1e-5f) << c.rate;
            EXPECT_EQ (scope->historyIndex, 1);
        }
}

TEST (FxScope, HiddenScopeKeepsEverything)
{
    VellBrisancaProcessor p;
    juce::Component page;
    auto scope = std::make_unique<FxScope> (p, FxScope::Kind::echo);
    scope->setVisible (true);
    page.addChildComponent (*scope); // the page itself stays hidden
    fillRing (p, ScopeTap::echo, [] (int) { return 0.5f; });
    for (int i = 0; i < 3; ++i)
        scope->timerCallback();
    EXPECT_EQ (scope->clock, 0.0f);
    EXPECT_EQ (scope->historyIndex, 0);
    EXPECT_EQ (scope->outSamples[0], 0.0f);

    // Once the page is shown, the first tick writes slot 0, so the hidden ticks used up no
    // history.
    page.setVisible (true);
    scope->timerCallback();
    EXPECT_EQ (scope->historyIndex, 1);
    EXPECT_NEAR (scope->history[0], 0.5f, 1e-6f);
}

TEST (FxScope, GlueSettlesAndDecays)
{
    VellBrisancaProcessor p;
    auto scope = visibleScope (p, FxScope::Kind::master);
    setPlain (p, P::master_volume, 1.0f);
    fillRing (p, ScopeTap::masterIn, sine (10 / 1024.0, 0.5f));
    fillRing (p, ScopeTap::masterOut, sine (10 / 1024.0, 0.25f));
    for (int i = 0; i < 60; ++i)
        scope->timerCallback();
    // Halving the amplitude is 20 * log10(2) = 6.02 dB, with VOLUME at 1 adding nothing. Sixty
    // ticks let the smoothed value settle within the tolerance.
    EXPECT_NEAR (scope->glueReduction, 6.02f, 0.01f);
    EXPECT_NEAR (scope->peakIn, 0.5f, 1e-3f);

    // VOLUME 0 counts as -60 dB: an output of silence (-90 dB) is 30 dB under.
    setPlain (p, P::master_volume, 0.0f);
    fillRing (p, ScopeTap::masterOut, [] (int) { return 0.0f; });
    for (int i = 0; i < 60; ++i)
        scope->timerCallback();
    // A sine of amplitude 0.5 has an RMS of -9.03 dB. Taking it down by 60 dB for the volume gives
    // -69.03, which is 20.97 dB above the output's -90.
    EXPECT_NEAR (scope->glueReduction, -9.03f + 30.0f, 0.02f);

    // Silence takes it back to 0; the peaks fall by 0.9 a tick.
    fillRing (p, ScopeTap::masterIn, [] (int) { return 0.0f; });
    // The peak is read before the tick because the tick itself lowers it.
    const float peak = scope->peakIn;
    scope->timerCallback();
    EXPECT_NEAR (scope->peakIn, 0.9f * peak, 1e-6f);
    for (int i = 0; i < 60; ++i)
        scope->timerCallback();
    EXPECT_LT (scope->glueReduction, 0.001f);
}

TEST (FxScope, VocoderLevelsAreHeld)
{
    VellBrisancaProcessor p;
    auto scope = visibleScope (p, FxScope::Kind::vocoder);
    p.engine.vocoder.bandLevels[3].store (1.0f);
    scope->timerCallback();
    EXPECT_EQ (scope->vocoderLevels[3], 1.0f);
    p.engine.vocoder.bandLevels[3].store (0.0f);
    scope->timerCallback();
    EXPECT_NEAR (scope->vocoderLevels[3], 0.94f, 1e-6f);
    scope->timerCallback();
    EXPECT_NEAR (scope->vocoderLevels[3], 0.94f * 0.94f, 1e-6f);
    p.engine.vocoder.bandLevels[3].store (0.5f);
    scope->timerCallback();
    // A new level replaces the held one only when it is higher: 0.5 is below 0.94 cubed, about
    // 0.83, so the decay simply goes on.
    EXPECT_NEAR (scope->vocoderLevels[3], 0.94f * 0.94f * 0.94f, 1e-6f);
}

TEST (FxScope, TickAllocatesNothingAfterTheFirst)
{
    // The counter sees an allocation made in its callable.
    EXPECT_GT (allocationsDuring ([] {
                   auto* text = new std::string (64, 'x');
                   // The volatile copy gives the text a visible use. Without one the compiler may
                   // drop the new and delete pair, and the counter would have nothing to see.
                   volatile char c = (*text)[3];
                   (void) c;
                   delete text;
               }),
               0);

    VellBrisancaProcessor p;
    for (int k = 0; k < 6; ++k)
    {
        auto scope = visibleScope (p, (FxScope::Kind) k);
        // The first tick stays outside the count, so whatever a scope allocates once is allowed;
        // the ten after it must allocate nothing.
        scope->timerCallback();
        EXPECT_EQ (allocationsDuring ([&] {
                       for (int i = 0; i < 10; ++i)
                           scope->timerCallback();
                   }),
                   0)
            << k;
    }
}

TEST (FxScope, EchoTaps)
{
    VellBrisancaProcessor p;
    auto scope = visibleScope (p, FxScope::Kind::echo);
    p.engine.shownModulated[P::echo_mix] = 0.5f;
    setPlain (p, P::echo_wow, 0.0f);
    // Tap panel: x 6..6 + 0.62 * 348; the bars are full height at y 30.
    const int x1 = 6 + (int) (0.62f * 348.0f) - 2;
    // For a scope 360 wide, x1 comes to 6 + 215 - 2 = 219, just inside the tap panel.
    const int y = 30;

    // Each bar crossing the row is one lit run. Without feedback only one repeat shows; feedback
    // above 1, which would never die away, stops at ten bars.
    p.engine.shownModulated[P::echo_feedback] = 0.0f;
    EXPECT_EQ (runsInRow (snapshot (*scope), y, 16, x1), 1);
    p.engine.shownModulated[P::echo_feedback] = 1.2f;
    EXPECT_EQ (runsInRow (snapshot (*scope), y, 16, x1), 10);

    // DIGITAL never wobbles, TAPE does.
    setPlain (p, P::echo_wow, 1.0f);
    for (const auto& [type, moves] : { std::pair { 1, false }, std::pair { 0, true } })
    {
        setPlain (p, P::echo_type, (float) type);
        // Setting the clock by hand, with no tick between, leaves time as the only difference
        // between the two pictures.
        scope->clock = 0.0f;
        const auto a = snapshot (*scope);
        scope->clock = 1.0f;
        const auto b = snapshot (*scope);
        bool same = true;
        for (int x = 16; x < x1; ++x)
            same = same && a.getPixelAt (x, y) == b.getPixelAt (x, y);
        EXPECT_EQ (same, ! moves) << type;
    }
}

TEST (FxScope, EmptyInsertDimsTheSpectrum)
{
    VellBrisancaProcessor p;
    auto scope = visibleScope (p, FxScope::Kind::fx2);
    // The bands are set directly and no tick follows, so both snapshots draw the same levels and
    // differ only in the effect type.
    scope->inBands.fill (0.0f);
    scope->outBands.fill (0.0f);
    // A point inside the input bars of the spectrum panel, below the caption.
    const juce::Point<int> inBar (6 + (int) (0.46f * 348.0f) + 6 + 40, 90);
    setPlain (p, P::fx2_type, 3.0f);
    const auto shown = snapshot (*scope).getPixelAt (inBar.x, inBar.y);
    setPlain (p, P::fx2_type, 0.0f);
    const auto dimmed = snapshot (*scope).getPixelAt (inBar.x, inBar.y);
    // Shows first that the point lies on a lit bar, so the comparison below is not between two
    // dark pixels.
    EXPECT_GT (shown.getBrightness(), 0.1f);
    EXPECT_LT (dimmed.getBrightness(), 0.5f * shown.getBrightness());
}

TEST (FxScope, VocoderColumnsFollowTheBandsSettingUntilItRuns)
{
    VellBrisancaProcessor p;
    auto scope = visibleScope (p, FxScope::Kind::vocoder, 400, 120);
    // No block has been processed yet, so the vocoder reports 0 bands and the drawing takes its
    // column count from the parameter.
    ASSERT_EQ (p.engine.vocoder.getBandCount(), 0);
    for (const int bands : { 8, 20, 32 })
    {
        setPlain (p, P::voc_bands, (float) bands);
        EXPECT_EQ (runsInRow (snapshot (*scope), 60, 8, 392), bands) << bands;
    }

    // Once it runs, the bands it runs.
    setPlain (p, P::voc_bands, 12.0f);
    setPlain (p, P::voc_mix, 1.0f);
    p.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    ASSERT_EQ (p.engine.vocoder.getBandCount(), 12);
    // The setting moves to 20 but no further block is processed, so the vocoder still runs 12 and
    // 12 columns are drawn.
    setPlain (p, P::voc_bands, 20.0f);
    EXPECT_EQ (runsInRow (snapshot (*scope), 60, 8, 392), 12);
}

TEST (FxScope, EveryKindPaintsAtAnySize)
{
    VellBrisancaProcessor p;
    for (int k = 0; k < 6; ++k)
        for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (11, 3), juce::Point<int> (40, 20) })
        {
            auto scope = visibleScope (p, (FxScope::Kind) k, size.x, size.y);
            scope->timerCallback();
            // A juce::Image must be at least one pixel each way, so only the image is enlarged;
            // the scope keeps its size of 0 by 0. The test passes if ticking and painting get
            // through.
            juce::Image image (juce::Image::ARGB, std::max (size.x, 1), std::max (size.y, 1), true);
            juce::Graphics g (image);
            scope->paintEntireComponent (g, false);
        }
}

TEST (FxScope, LetsClicksThrough)
{
    VellBrisancaProcessor p;
    FxScope scope (p, FxScope::Kind::echo);
    // Both start as true, so a false afterwards must have come from the scope.
    bool self = true, children = true;
    scope.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}
