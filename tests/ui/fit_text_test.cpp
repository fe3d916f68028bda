// Text fitted to its box: the largest size of a face, in half-unit steps down
// to where the face grows no smaller, at which the text is no wider than the
// box; there, the text narrowed as far as it needs and may.

#include "ui/kit/FitText.h"
#include "ui/kit/LookAndFeel.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;

TEST (FitText, LargestSizeThenNarrowerDownToTheLimits)
{
    using Face = juce::Font (*) (float);
    const Face heading = LookAndFeel::heading, body = LookAndFeel::font;
    const float headingSmallest = LookAndFeel::heading (0.0f).getHeight();
    struct Case
    {
        const char* text;
        float width;
        Face face;
        float size, narrowest;
        float height; // 0: the largest that fits, below `size`
        bool narrowed, fits;
    };
    const Case cases[] {
        { "INIT", 150.0f, heading, 16.0f, 0.85f, heading (16.0f).getHeight(), false, true }, // fits as it is
        { "", 0.0f, heading, 16.0f, 0.85f, heading (16.0f).getHeight(), false, true },       // nothing to fit
        { "GLASS NEEDLES", 150.0f, heading, 16.0f, 0.85f, 0.0f, false, true },                // smaller
        { "ATTACK   50 MS", 150.0f, heading, 16.0f, 0.85f, 0.0f, false, true },
        { "LANTERN PROCESSION", 150.0f, heading, 16.0f, 0.85f, headingSmallest, true, true }, // smallest, narrowed
        { "LANTERN PROCESSION", 150.0f, heading, 16.0f, 1.0f, headingSmallest, false, false }, // may not narrow
        { "LANTERN PROCESSION", 10.0f, heading, 16.0f, 0.85f, headingSmallest, true, false }, // never fits
        { "MOVE A CONTROL", 60.0f, body, 13.0f, 0.75f, 14.0f, true, true }, // the body face grows no smaller than 14
        { "MOVE A CONTROL", 46.0f, body, 13.0f, 0.75f, 14.0f, true, false },
        { "MOVE A CONTROL", 1000.0f, body, 18.0f, 0.75f, 18.0f, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + " in " + juce::String (c.width));
        const auto font = ui::fittedFont (c.text, c.width, c.face, c.size, c.narrowest);
        EXPECT_EQ (font.getStringWidthFloat (c.text) <= c.width, c.fits);
        EXPECT_EQ (font.getHorizontalScale() < 1.0f, c.narrowed);
        EXPECT_GE (font.getHorizontalScale(), c.narrowest);
        if (c.height > 0.0f)
        {
            EXPECT_FLOAT_EQ (font.getHeight(), c.height);
            continue;
        }
        // The largest size that fits, in half-unit steps from `size`.
        float size = c.size;
        while (c.face (size).getHeight() > font.getHeight())
            size -= 0.5f;
        EXPECT_FLOAT_EQ (c.face (size).getHeight(), font.getHeight()) << "a whole number of steps";
        EXPECT_LT (font.getHeight(), c.face (c.size).getHeight());
        EXPECT_GT (c.face (size + 0.5f).getStringWidthFloat (c.text), c.width) << "the largest that fits";
    }
}
