/*
 * Checks a chord strip by rendering it to an image and sampling pixels at known places, and checks
 * that a view under a hidden parent stands still. Tests write the processor's player state and
 * parameters, then call the strip's timer callback by hand; that tick copies them into the view,
 * so a snapshot taken before it would show old state. Expected coordinates follow from the
 * fixture's 406 x 100 bounds, so changing that size invalidates them.
 */
#include "tests/KitTestKit.h"
#include "tests/ViewTestKit.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/views/Aurora.h"
#include "ui/views/ChordStrip.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;
using namespace vell::testkit;

namespace
{
// The strip is built on the processor, so `p` is declared first: it then exists before the strip
// and outlives it.
struct StripFixture
{
    StripFixture()
    {
        strip.setBounds (0, 0, 406, 100);
        strip.setVisible (true);
        setPlain (p, P::chords_on, 1.0f);
    }

    void play (bool active, double beat)
    {
        p.player.active.store (active);
        p.player.playheadBeat.store (beat);
        strip.timerCallback();
    }

    VellBrisancaProcessor p;
    ChordStrip strip { p };
};

// Each channel's distance to 255 is divided by 1.05: a channel of 45 is 210 away, which becomes
// 200, giving 55.
const juce::Colour dimFill() // `deep` lightened by 1.05
{
    const auto d = fjord().deep;
    auto up = [] (juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - v) / 1.05f); };
    return juce::Colour (up (d.getRed()), up (d.getGreen()), up (d.getBlue()));
}
} // namespace

TEST (ChordStrip, OneRowUpToEightTwoRowsFromNine)
{
    StripFixture f;
    // (6, 50): inside the first box of one row, in the gap between two rows.
    for (const auto& [chords, filled] : { std::pair { 4, true }, std::pair { 8, true }, std::pair { 9, false } })
    {
        installClip (f.p, chords, { 60, 64, 67 });
        f.play (false, 0.0);
        const auto image = snapshot (f.strip);
        EXPECT_EQ (near (image.getPixelAt (6, 50), dimFill()), filled) << chords;
        // This pixel lies in a box with one row or two, so the nine-chord case cannot pass merely
        // because nothing was drawn.
        EXPECT_TRUE (near (image.getPixelAt (6, 20), dimFill())) << chords;
    }
}

TEST (ChordStrip, CurrentChordOnlyWhilePlayingWithChordsOn)
{
    StripFixture f;
    installClip (f.p, 4, { 60, 64, 67 });
    // Just inside the first box's left edge at 4.5, and clear of the play head expected near x 29.
    const juce::Point<int> inFirst (6, 70);

    f.play (false, 1.0);
    EXPECT_TRUE (near (snapshot (f.strip).getPixelAt (inFirst.x, inFirst.y), dimFill()));

    // Four chords fill 16 beats, so beat 17 wraps to beat 1, a quarter of the first four-beat
    // chord.
    f.play (true, 16.0 + 1.0); // the second pass, a quarter into the first chord
    auto image = snapshot (f.strip);
    EXPECT_FALSE (near (image.getPixelAt (inFirst.x, inFirst.y), dimFill()));
    // The play head: a frost line a quarter across the first box.
    const int headX = 29; // 4.5 + 0.25 x 97 = 28.75, 1.5 wide
    EXPECT_GT (image.getPixelAt (headX, 70).getBrightness(), 0.6f);
    // The other boxes stay dim.
    EXPECT_TRUE (near (image.getPixelAt (6 + 100, 70), dimFill()));

    // The player still runs here, so the dim box shows that playing alone does not light a chord.
    setPlain (f.p, P::chords_on, 0.0f);
    f.play (true, 1.0);
    image = snapshot (f.strip);
    EXPECT_TRUE (near (image.getPixelAt (inFirst.x, inFirst.y), dimFill()));
    EXPECT_LT (image.getPixelAt (headX, 70).getBrightness(), 0.3f);
}

TEST (ChordStrip, ChordUnderAnOctaveDrawnAgainstAnOctave)
{
    StripFixture f;
    installClip (f.p, 4, { 60, 64, 67 }, "C");
    // Stopped, because a current chord's fill differs from the dim one and would pass for a note
    // below.
    f.play (false, 0.0);
    const auto image = snapshot (f.strip);
    // Box 0: y 4.5, 91 high. The fifth (7 semitones of 12) at y 49.1..51.1;
    // against its own span it would be at the top, y 19.5.
    EXPECT_FALSE (near (image.getPixelAt (15, 50), dimFill()));
    EXPECT_TRUE (near (image.getPixelAt (15, 20), dimFill()));
    // The root at the bottom, y 89.5..91.5.
    EXPECT_FALSE (near (image.getPixelAt (15, 90), dimFill()));
}

TEST (ChordStrip, NoChordsYet)
{
    StripFixture f;
    f.p.chordClip.reset();
    f.play (false, 0.0);
    juce::Image expected (juce::Image::ARGB, 406, 100, true);
    {
        juce::Graphics g (expected);
        g.setColour (fjord().black);
        g.fillRoundedRectangle (0.0f, 0.0f, 406.0f, 100.0f, 3.0f);
        g.setColour (fjord().mist);
        g.setFont (LookAndFeel::font (12.0f));
        g.drawText ("NO CHORDS YET", 0, 0, 406, 100, juce::Justification::centred, false);
    }
    // The expected image paints the same background first, since the smoothed edges of the letters
    // blend with what lies beneath them.
    const auto image = snapshot (f.strip);
    int differing = 0; // the words, in the middle
    for (int y = 35; y < 65; ++y)
        for (int x = 140; x < 266; ++x)
            differing += image.getPixelAt (x, y) == expected.getPixelAt (x, y) ? 0 : 1;
    EXPECT_EQ (differing, 0);
    // Two images that both lack the words would also match, so this makes sure some text was
    // drawn.
    EXPECT_GT (count (image, fjord().mist, { 150, 35, 106, 30 }, 40), 0);
}

TEST (PlayerViewBase, HiddenViewNeitherCopiesNorAdvances)
{
    VellBrisancaProcessor p;
    juce::Component page;
    ChordStrip strip (p);
    strip.setVisible (true);
    // The strip is itself visible but its page is not, so the view must take its parents into
    // account.
    page.addChildComponent (strip);
    setPlain (p, P::chords_on, 1.0f);
    p.player.playheadBeat.store (3.0);
    p.player.active.store (true);

    strip.timerCallback();
    EXPECT_EQ (strip.clock, 0.0f);
    EXPECT_EQ (strip.values[P::chords_on], 0.0f);
    EXPECT_EQ (strip.playheadBeat, 0.0);
    EXPECT_FALSE (strip.playerActive);

    page.setVisible (true);
    strip.timerCallback();
    // One step of 1/30, not two: the tick made while hidden is not caught up afterwards.
    EXPECT_NEAR (strip.clock, 1.0f / 30.0f, 1e-6f);
    EXPECT_EQ (strip.values[P::chords_on], 1.0f);
    EXPECT_EQ (strip.playheadBeat, 3.0);
    EXPECT_TRUE (strip.playerActive);
}
