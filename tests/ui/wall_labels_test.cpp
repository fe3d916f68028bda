/*
 * Checks the texts laid over the wall in two ways: the strings themselves are compared directly,
 * while the drawn labels are painted into an off-screen image and probed for ink. Positions are
 * worked out from the view's size, mostly 578 x 414, so a label that moves shows up as ink missing
 * from its box or present in one that should be blank. Where a label is optional, a picture with
 * it and one without are both tested.
 */
#include "tests/KitTestKit.h"
#include "ui/kit/Legible.h"
#include "ui/kit/Skin.h"
#include "ui/views/WallLabels.h"

#include "engine/BrisancaEngine.h"
#include "engine/Capitals.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;
using vell::testkit::drawn;

TEST (WallLabels, SoundFactsAndMissingFileNames)
{
    // Length is samples over rate: 132300 / 44100 = 3.0 s. A minute stays in seconds, 1000 samples
    // at 48 kHz round down to 0.0, and the depth rounds to two decimals.
    EXPECT_EQ (soundFacts (132300, 44100.0, 0.5f), "3.0 S    44.1 KHZ    DEPTH 0.50");
    EXPECT_EQ (soundFacts (96000 * 60, 96000.0, 0.126f), "60.0 S    96.0 KHZ    DEPTH 0.13");
    EXPECT_EQ (soundFacts (1000, 48000.0, 1.0f), "0.0 S    48.0 KHZ    DEPTH 1.00");

    // Both kinds of slash end a folder name, whichever system wrote the path; without one the text
    // comes back whole.
    EXPECT_EQ (lastPathPart ("/home/me/Music/pad.wav"), "pad.wav");
    EXPECT_EQ (lastPathPart ("C:\\Sounds\\drone.aif"), "drone.aif");
    EXPECT_EQ (lastPathPart ("loose.flac"), "loose.flac");
}

TEST (WallLabels, HintInkKeepsItsMixWhenItReadsOnBlack)
{
    const auto& f = fjord();
    const auto mix = f.frost.interpolatedWith (f.black, 0.35f);
    // The mix is the right answer just while it has a contrast of 3 on black. A palette that
    // breaks this stops here, before the comparison below.
    ASSERT_GE (vell::legible::contrast (mix, f.black), 3.0);
    EXPECT_EQ (hintColour(), mix);
}

TEST (WallLabels, ChipSitsBottomRightAndIsTallerForAWord)
{
    const int W = 578, H = 414;
    // Walks down the column 15 pixels from the right edge to the first row with ink. The chip ends
    // 11 above the bottom and is 12 tall for a word, 10 without: rows 391 and 393.
    auto top = [&] (bool word)
    {
        const auto image = drawn (W, H, [&] (juce::Graphics& g) { drawHintChip (g, (float) W, (float) H, "SCAN  0.40", word); });
        for (int y = 0; y < H; ++y)
            if (image.getPixelAt (W - 15, y).getAlpha() > 0)
                return y;
        return -1;
    };
    EXPECT_EQ (top (true), H - 11 - 12);
    EXPECT_EQ (top (false), H - 11 - 10);
    EXPECT_TRUE (vell::testkit::blank (drawn (W, H, [&] (juce::Graphics& g) { drawHintChip (g, (float) W, (float) H, {}, true); })));
}

TEST (WallLabels, BottomRowShowsWindAndChordOnlyWhenGiven)
{
    const int W = 578, H = 414;
    const juce::Rectangle<int> left (14, H - 24, 60, 16), middle (W / 2 - 30, H - 24, 60, 16), right (W - 80, H - 24, 66, 16);
    // An empty chord and a wind of -1 stand for "not given"; the left label is drawn regardless.
    const auto bare = drawn (W, H, [&] (juce::Graphics& g) { drawBottomRow (g, (float) W, (float) H, 3, {}, -1.0f); });
    EXPECT_FALSE (vell::testkit::blank (bare, left));
    EXPECT_TRUE (vell::testkit::blank (bare, middle));
    EXPECT_TRUE (vell::testkit::blank (bare, right));
    const auto full = drawn (W, H, [&] (juce::Graphics& g) { drawBottomRow (g, (float) W, (float) H, 3, "Am7", 0.42f); });
    EXPECT_FALSE (vell::testkit::blank (full, middle));
    EXPECT_FALSE (vell::testkit::blank (full, right));
}

TEST (WallLabels, TakeStatusAndItsMeter)
{
    const juce::Rectangle<float> wall (127.0f, 50.0f, 324.0f, 281.0f);
    const auto meterY = 50 - 8 + 1;
    // The meter is 120 wide about the wall's centre at x 289, so it starts at 229. Filled to 0.25
    // it ends 30 pixels in: 28 is amber, 32 is still the well. The other value is 0.3, so swapping
    // the two would show.
    const int x0 = (int) wall.getCentreX() - 60;
    for (const int state : { (int) InputTakeState::idle, (int) InputTakeState::done })
        EXPECT_TRUE (vell::testkit::blank (drawn (578, 414, [&] (juce::Graphics& g) { drawTakeStatus (g, wall, state, 0.5f, 0.5f); })));
    for (const int state : { (int) InputTakeState::armed, (int) InputTakeState::recording })
    {
        const auto image = drawn (578, 414, [&] (juce::Graphics& g) { drawTakeStatus (g, wall, state, 0.3f, 0.25f); });
        EXPECT_TRUE (vell::testkit::near (image.getPixelAt (x0 + 28, meterY), fjord().amber));
        EXPECT_TRUE (vell::testkit::near (image.getPixelAt (x0 + 32, meterY), fjord().well));
        EXPECT_FALSE (vell::testkit::blank (image, { x0, 24, 120, 18 }));
    }
}

TEST (WallLabels, DropOverlayTintsTheViewMint)
{
    const auto image = drawn (200, 100, [] (juce::Graphics& g) {
        g.fillAll (juce::Colours::black);
        drawDropOverlay (g, 200.0f, 100.0f);
    });
    EXPECT_TRUE (vell::testkit::near (image.getPixelAt (4, 50), fjord().mint));
    // Inside the border the tint is faint: green leads red over the black but stays under 40.
    const auto inside = image.getPixelAt (10, 10);
    EXPECT_GT (inside.getGreen(), inside.getRed());
    EXPECT_LT (inside.getGreen(), 40);
}

TEST (WallLabels, TheNameLineDrawsNamesInEveryAlphabet)
{
    const int W = 578, H = 414;
    const juce::Rectangle<int> nameLine (14, 10, W - 28, 16);
    const auto facts = soundFacts (132300, 44100.0, 0.5f);
    // Same facts but no name, so columns that differ from this picture come from the name alone.
    const auto empty = drawn (W, H, [&] (juce::Graphics& g) { drawTopLines (g, (float) W, (float) H, {}, facts); });
    for (const auto* name : { "11 stone number 11", "\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xcf\x8c\xcf\x82 \xce\xae\xcf\x87\xce\xbf\xcf\x82",
                              "11 \xd0\x97\xd0\xb2\xd1\x83\xd0\xba \xd0\xbd\xd0\xbe\xd0\xbc\xd0\xb5\xd1\x80 11" })
    {
        // The literals hold UTF-8 bytes, which juce::String does not accept through its plain char
        // constructor.
        const auto text = juce::String::fromUTF8 (name);
        const auto image = drawn (W, H, [&] (juce::Graphics& g) { drawTopLines (g, (float) W, (float) H, text, facts); });
        const auto width = LookAndFeel::heading (11.0f).getStringWidthFloat (inCapitals (text));
        // The width is that of the capitals, as drawn. Needing ink in over half of it fails a name
        // whose digits alone were drawn.
        EXPECT_GT (vell::testkit::columnsChanged (image, empty, nameLine), 0.5f * width) << "ink along the whole name: " << text;
    }
}
