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

TEST (WallScene, SkyRisesFromBlackToItsGlowAtTheWaterLine)
{
    const auto glow = skyGlow (0.26f, 1.0f);
    for (const float scale : { 1.0f, 1.8f })
    {
        SCOPED_TRACE (scale);
        const auto image = drawn (100, 200, [&] (juce::Graphics& g) { paintSky (g, 100.0f, 200.0f, 150.0f, 0.26f, 1.0f); }, scale);
        const auto waterLine = (int) (150.0f * scale);
        EXPECT_TRUE (near (image.getPixelAt (50, 0), fjord().black, 1));
        EXPECT_TRUE (near (image.getPixelAt (50, waterLine - 1), glow, 1));
        EXPECT_TRUE (near (image.getPixelAt (50, waterLine + 10), fjord().black, 0));
        // It rises steadily, one level at most from row to row, with no seams.
        for (int y = 1; y < waterLine; ++y)
        {
            const auto a = image.getPixelAt (50, y - 1), b = image.getPixelAt (50, y);
            EXPECT_LE (a.getGreen(), b.getGreen()) << y;
            EXPECT_LE (b.getGreen() - a.getGreen(), 1) << y;
            EXPECT_EQ (b.getAlpha(), 255) << y;
        }
    }
}

// The sky covers its whole area opaque, whatever lay under it, with the water
// line anywhere on or between device rows.
TEST (WallScene, SkyHidesWhatWasUnderIt)
{
    for (const float scale : { 1.0f, 1.25f, 1.8f })
        for (const float floorY : { 150.0f, 150.3f, 77.77f, 0.0f, 200.0f })
        {
            SCOPED_TRACE (juce::String (scale) + " " + juce::String (floorY));
            auto sky = [&] (juce::Colour under)
            {
                return drawn (100, 200, [&] (juce::Graphics& g) {
                    g.fillAll (under);
                    paintSky (g, 100.0f, 200.0f, floorY, 0.26f, 1.0f);
                }, scale);
            };
            const auto overClear = sky (juce::Colours::transparentBlack), overMagenta = sky (juce::Colours::magenta);
            for (int y = 0; y < overClear.getHeight(); ++y)
                ASSERT_EQ (overClear.getPixelAt (50, y).getARGB(), overMagenta.getPixelAt (50, y).getARGB()) << y;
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
    const auto amberish = [] (juce::Colour c) { return c.getRed() > c.getBlue() + 20; };

    const auto armed = draw (InputTakeState::armed, 0.0f);
    EXPECT_TRUE (amberish (armed.getPixelAt (20, 70)));
    EXPECT_FALSE (amberish (armed.getPixelAt (50, 70)));

    const auto recording = draw (InputTakeState::recording, 0.4f);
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
    outline.lineTo (90.0f, 20.5f);
    const auto image = drawn (100, 40, [&] (juce::Graphics& g) { drawEmptyOutline (g, emptyOutline (outline)); });
    int runs = 0;
    bool inside = false;
    for (int x = 10; x < 90; ++x)
    {
        const bool lit = image.getPixelAt (x, 20).getAlpha() > 20;
        runs += lit && ! inside ? 1 : 0;
        inside = lit;
    }
    EXPECT_GE (runs, 8); // 80 pixels of 4 on, 5 off
    EXPECT_TRUE (vell::testkit::blank (drawn (100, 40, [] (juce::Graphics& g) { drawEmptyOutline (g, emptyOutline ({})); })));
}
