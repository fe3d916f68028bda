// Text fitted to its box: the largest size of a face, in half-unit steps down
// to where the face grows no smaller, at which the text is no wider than the
// box; there, the text narrowed as far as it needs and may; and a line still
// too long cut where it is read last.

#include "ui/kit/FitText.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/WritingOrder.h"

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

namespace
{
juce::String ofUtf32 (const std::u32string& s)
{
    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (s.c_str())));
}
} // namespace

TEST (FitText, ALineTooLongIsCutWhereItIsReadLast)
{
    const auto body = LookAndFeel::font (15.0f), heading = LookAndFeel::heading (16.0f);
    const struct
    {
        const char* what;
        std::u32string text;
        juce::Font font;
        float width, squeeze;
        bool cut;
    } cases[] {
        { "a long Hebrew name", U"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u05d0\u05e8\u05d5\u05da \u05de\u05d0\u05d5\u05d3", heading, 120.0f, 1.0f, true },
        { "a long Arabic name", U"\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 \u0627\u0644\u0637\u0648\u064a\u0644", body, 70.0f, 1.0f, true },
        { "pointed Hebrew: a mark stays with its letter", U"\u05e9\u05b8\u05c1\u05dc\u05d5\u05b9\u05dd \u05e2\u05d5\u05b9\u05dc\u05b8\u05dd \u05e9\u05b8\u05c1\u05dc\u05d5\u05b9\u05dd", body, 50.0f, 1.0f, true },
        { "squeezed first, then cut", U"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u05d0\u05e8\u05d5\u05da \u05de\u05d0\u05d5\u05d3", body, 60.0f, 0.7f, true },
        { "Hebrew that fits squeezed", U"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd", body, 50.0f, 0.7f, false },
        { "Hebrew that fits", U"\u05e9\u05dc\u05d5\u05dd", heading, 120.0f, 1.0f, false },
        { "Latin, which the framework cuts itself", U"Warm pad long and longer still", heading, 60.0f, 1.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto text = ofUtf32 (c.text);
        const auto line = ui::cutInReadingOrder (text, c.font, c.width, c.squeeze);
        if (! c.cut)
        {
            EXPECT_EQ (line, text);
            continue;
        }
        const auto fits = [&] (const juce::String& s) {
            const auto w = c.font.getStringWidthFloat (s);
            return c.squeeze < 1.0f ? w * c.squeeze < c.width : w <= c.width;
        };
        EXPECT_FALSE (fits (text));
        ASSERT_TRUE (line.endsWith ("...")) << line;
        const auto start = line.dropLastCharacters (3);
        EXPECT_TRUE (text.startsWith (start)) << "the name's start, in the order it is read";
        EXPECT_GT (start.length(), 2);
        EXPECT_TRUE (fits (line));
        // As long as fits: one more letter (with its marks) does not.
        auto longer = text.substring (0, start.length() + 1);
        while (longer.length() < text.length() && vell::brisanca::combiningMark (text[longer.length()]))
            longer = text.substring (0, longer.length() + 1);
        if (longer.trimEnd() != start)
        {
            EXPECT_FALSE (fits (longer.trimEnd() + "...")) << longer;
        }
        EXPECT_FALSE (vell::brisanca::combiningMark (text[start.length()])) << "a mark is never cut from its letter";
    }
}
