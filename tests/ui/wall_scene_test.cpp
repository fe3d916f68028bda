/*
 * Renders single layers of the wall's scene off screen and checks colours at chosen pixels, with
 * no wall component or processor behind them. The sky is filled straight into a vector of rows,
 * while the take feedback and the empty outline are painted through a Graphics into small images.
 * The tests share no state and can run in any order.
 */
#include "tests/KitTestKit.h"
#include "ui/kit/Skin.h"
#include "ui/views/WallLight.h"
#include "ui/views/WallScene.h"

#include "engine/BrisancaEngine.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;
using vell::testkit::drawn;
using vell::testkit::near;

// Whatever the scale and wherever the water line falls (on a row edge, inside
// a row, at the top, below the picture), the sky rises from black to its glow
// at the line, one level at most from row to row, and is black under it.
TEST (WallScene, SkyRisesFromBlackToItsGlowAtTheWaterLine)
{
    // Must take the same two arguments as skyRows below, or the expected glow belongs to another
    // sky.
    const auto glow = skyGlow (0.26f, 1.0f);
    const auto black = fjord().black;
    for (const float scale : { 1.0f, 1.25f, 1.8f })
        for (const float floorY : { 150.0f, 150.3f, 77.77f, 0.0f, 200.0f, 260.0f })
        {
            SCOPED_TRACE (juce::String (scale) + " " + juce::String (floorY));
            // One entry per device row, while floorY stays in unscaled units: at scale 1.25 there
            // are 250 rows and a floorY of 150 falls at 187.5.
            std::vector<juce::PixelRGB> rows ((size_t) juce::roundToInt (200.0f * scale));
            skyRows (rows, scale, floorY, 0.26f, 1.0f);
            const auto colour = [&] (size_t y) { return juce::Colour (rows[y].getNativeARGB()); };
            const auto line = std::min (floorY * scale, (float) rows.size());
            // A row cut by the line belongs to neither side and is not checked: a line at 150.3
            // gives 150 whole rows above and 151 as the first below.
            const auto wholeAbove = (int) std::floor (line), firstBelow = (int) std::ceil (line);
            // Skipped for a floorY of 0, where no row lies above the line.
            if (line >= 2.0f)
            {
                EXPECT_TRUE (near (colour (0), black, 1));
                EXPECT_TRUE (near (colour ((size_t) std::floor (line) - 1), glow, 1));
            }
            for (int y = 1; y < wholeAbove; ++y)
            {
                const auto a = colour ((size_t) y - 1), b = colour ((size_t) y);
                EXPECT_LE (a.getGreen(), b.getGreen()) << y;
                EXPECT_LE (b.getGreen() - a.getGreen(), 1) << y;
            }
            for (auto y = (size_t) firstBelow; y < rows.size(); ++y)
                ASSERT_TRUE (near (colour (y), black, 0)) << y;
        }
}

TEST (WallScene, TakeFeedbackPulsesTheOutlineOrFillsTheWallFromTheTop)
{
    const juce::Rectangle<float> wall (20.0f, 20.0f, 60.0f, 100.0f);
    juce::Path outline;
    outline.addRectangle (wall);
    auto draw = [&] (int state, float progress)
    {
        return drawn (100, 140, [&] (juce::Graphics& g) {
            g.fillAll (juce::Colours::black);
            drawTakeFeedback (g, outline, wall, state, progress, 0.3f);
        });
    };
    // The margin of 20 keeps black and grey from counting as amber.
    const auto amberish = [] (juce::Colour c) { return c.getRed() > c.getBlue() + 20; };

    const auto armed = draw (InputTakeState::armed, 0.0f);
    EXPECT_TRUE (amberish (armed.getPixelAt (20, 70)));
    EXPECT_FALSE (amberish (armed.getPixelAt (50, 70)));

    const auto recording = draw (InputTakeState::recording, 0.4f);
    // Progress 0.4 of a wall 100 high starting at y 20 fills down to y = 60, so 58 is lit and 62
    // is not.
    EXPECT_TRUE (amberish (recording.getPixelAt (50, 30)));
    EXPECT_TRUE (amberish (recording.getPixelAt (50, 58)));
    EXPECT_FALSE (amberish (recording.getPixelAt (50, 62)));
    EXPECT_FALSE (amberish (recording.getPixelAt (10, 30))); // outside the wall

    for (const int state : { (int) InputTakeState::idle, (int) InputTakeState::done })
        EXPECT_TRUE (near (draw (state, 0.5f).getPixelAt (20, 70), juce::Colours::black, 0));
}

TEST (WallScene, EmptyWallOutlineIsDashed)
{
    juce::Path outline;
    outline.addRectangle (10.0f, 10.0f, 80.0f, 0.0f);
    outline.clear();
    outline.startNewSubPath (10.0f, 20.5f);
    // At y 20.5 the line runs through the centre of pixel row 20, the row read below.
    outline.lineTo (90.0f, 20.5f);
    const auto image = drawn (100, 40, [&] (juce::Graphics& g) { drawEmptyOutline (g, emptyOutline (outline)); });
    int runs = 0;
    bool inside = false;
    for (int x = 10; x < 90; ++x)
    {
        const bool lit = image.getPixelAt (x, 20).getAlpha() > 20;
        // Counts changes from dark to lit, one per dash. A period of 9 pixels fits 80 / 9 = 8.9
        // times, hence at least 8; a solid line would count 1.
        runs += lit && ! inside ? 1 : 0;
        inside = lit;
    }
    EXPECT_GE (runs, 8); // 80 pixels of 4 on, 5 off
    // An empty path must be accepted and leave no mark.
    EXPECT_TRUE (vell::testkit::blank (drawn (100, 40, [] (juce::Graphics& g) { drawEmptyOutline (g, emptyOutline ({})); })));
}
