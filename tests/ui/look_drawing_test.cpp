// How the look draws buttons, sliders, lamps and panels, checked on painted
// pixels in both skins.
#include "tests/KitTestKit.h"
#include "ui/kit/ControlGeometry.h"
#include "ui/kit/Legible.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
// Sets the property by which the look chooses how to draw a button. The default size equals the
// 120 x 28 images most tests paint, and the button itself is returned so that a call such as
// setEnabled can follow.
juce::TextButton& styled (juce::TextButton& b, const char* style, int w = 120, int h = 28)
{
    b.getProperties().set ("style", style);
    b.setSize (w, h);
    return b;
}

// The boxes of what is drawn, one per run of columns holding a mostly opaque
// pixel, left to right: glyphs that do not touch each other.
std::vector<juce::Rectangle<int>> inkRuns (const juce::Image& image)
{
    // Runs are told apart by columns alone, so ink stacked in the same columns, however far apart
    // vertically, ends up in one box.
    std::vector<juce::Rectangle<int>> runs;
    for (int x = 0; x < image.getWidth(); ++x)
    {
        // Starting values outside the image: the first inked pixel replaces both, and a bottom
        // still at -1 marks a column without ink.
        int top = image.getHeight(), bottom = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 128)
            {
                top = std::min (top, y);
                bottom = y;
            }
        if (bottom < 0)
            continue;
        const juce::Rectangle<int> column (x, top, 1, bottom - top + 1);
        // getRight is exclusive, so a run over columns 3 to 5 has its right at 6 and column 6
        // extends it. After an empty column the numbers no longer meet and a new run begins.
        if (! runs.empty() && runs.back().getRight() == x)
            runs.back() = runs.back().getUnion (column);
        else
            runs.push_back (column);
    }
    return runs;
}

// A 100 x 100 rotary slider: centre (50, 50), value arc on radius 44.
struct Dial
{
    Dial (double minimum, double maximum, double value)
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // The travel is 1.5 pi, or 270 degrees, and its middle lies at 2 pi, straight up. The
        // function at() repeats these angles, so both must change together.
        slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
        slider.setRange (minimum, maximum);
        slider.setValue (value, juce::dontSendNotification);
        slider.setSize (100, 100);
    }

    juce::Image paint (LookAndFeel& look)
    {
        // The look takes a proportion of the travel, not a value: -0.8 on a range of -1 to 1
        // becomes 0.1.
        const auto position = (float) slider.valueToProportionOfLength (slider.getValue());
        const auto rotary = slider.getRotaryParameters();
        return drawn (100, 100, [&] (juce::Graphics& g) {
            look.drawRotarySlider (g, 0, 0, 100, 100, position, rotary.startAngleRadians, rotary.endAngleRadians, slider);
        });
    }

    // The pixel at a proportion of the travel on radius `radius`.
    static juce::Point<int> at (float proportion, float radius)
    {
        // JUCE measures rotary angles clockwise from the top, hence sine for x and minus cosine
        // for y. Proportion 0.5 gives 2 pi, which on radius 44 is the pixel (50, 6).
        const float a = juce::MathConstants<float>::pi * (1.25f + 1.5f * proportion);
        return { juce::roundToInt (50.0f + radius * std::sin (a)), juce::roundToInt (50.0f - radius * std::cos (a)) };
    }

    juce::Slider slider;
};
} // namespace

TEST (LookDrawing, TabAndPresetButtonsPaintNoBackgroundAndPresetNoText)
{
    LookAndFeel look;
    for (const auto skin : bothSkins)
    {
        SkinScope scope (skin);
        juce::TextButton tab ("PLAY"), preset ("INIT"), pill ("LOOP");
        styled (tab, "tab");
        styled (preset, "preset");
        styled (pill, "pill");
        // Hovered and pressed at once, so that neither state brings a background back.
        for (auto* b : { &tab, &preset })
            EXPECT_TRUE (blank (drawn (120, 28, [&] (juce::Graphics& g) {
                look.drawButtonBackground (g, *b, {}, true, true);
            })));
        EXPECT_TRUE (blank (drawn (120, 28, [&] (juce::Graphics& g) { look.drawButtonText (g, preset, true, false); })));
        EXPECT_FALSE (blank (drawn (120, 28, [&] (juce::Graphics& g) { look.drawButtonText (g, tab, false, false); })));
        // The pill is the counter-check: under the same painting it does leave pixels, so the
        // blank results above are not due to the way the image is made.
        EXPECT_FALSE (blank (drawn (120, 28, [&] (juce::Graphics& g) {
            look.drawButtonBackground (g, pill, {}, false, false);
        })));
    }
}

TEST (LookDrawing, IconButtonBackingOnlyWhileHoveredOrDown)
{
    LookAndFeel look;
    juce::TextButton icon ("<");
    styled (icon, "icon", 28, 28);
    // Each row holds highlighted, down and whether a backing is expected. Either state alone must
    // be enough to show it.
    const std::tuple<bool, bool, bool> cases[] { { false, false, false }, { true, false, true }, { false, true, true } };
    for (const auto& [highlighted, down, backing] : cases)
        EXPECT_EQ (count (drawn (28, 28, [&] (juce::Graphics& g) {
                              look.drawButtonBackground (g, icon, {}, highlighted, down);
                          }),
                          palette().face, { 4, 4, 20, 20 })
                       > 0,
                   backing);
}

TEST (LookDrawing, LampAndTextAreasByWidth)
{
    struct Case
    {
        int w;
        juce::Point<float> lamp;
        float size;
        juce::Rectangle<int> text;
    };
    // Lamp and text switch at different widths: the text turns wide at 100, the lamp moves left
    // only at 101. Wide text starts at 19 and is 22 narrower than the button, so 100 gives 78 and
    // 101 gives 79; narrow text is 6 narrower, so 99 gives 93.
    const Case cases[] {
        { 99, { 49.5f, 6.0f }, 4.0f, { 3, 6, 93, 28 } },    // narrow: lamp at the top centre, text below it
        { 100, { 50.0f, 6.0f }, 4.0f, { 19, 0, 78, 34 } }, // reduced width 99: lamp on top, text already wide
        { 101, { 10.5f, 17.0f }, 5.0f, { 19, 0, 79, 34 } }, // wide: lamp at the left, text beside it
    };
    for (const auto& c : cases)
    {
        const auto lamp = ui::buttonLamp (c.w, 34);
        EXPECT_EQ (lamp.centre, c.lamp) << c.w;
        EXPECT_EQ (lamp.size, c.size) << c.w;
        EXPECT_EQ (ui::buttonTextArea (c.w, 34, true), c.text) << c.w;
    }
    // Without a lamp nothing is kept free at the top: the text has the full height of 24, and 60 -
    // 6 = 54 of the width.
    EXPECT_EQ (ui::buttonTextArea (60, 24, false), juce::Rectangle<int> (3, 0, 54, 24));
}

TEST (LookDrawing, DisabledPillAndIdleTabTextAreMadeLegible)
{
    LookAndFeel look;
    for (const auto skin : bothSkins)
    {
        SkinScope scope (skin);
        // Read after the skin is set, because the expected colours are those of the current skin.
        const auto& p = palette();
        // The colour before correction: dim moved 35% of the way towards the panel.
        const auto mixed = p.dim.withAlpha (1.0f).interpolatedWith (p.panel, 0.35f);
        const auto disabledInk = vell::legible::reach (mixed, p.panel, 3.0f);
        const auto idleInk = vell::legible::reach (p.dim, p.panel, 5.0f);
        // In space both colours already meet their limit and come back unchanged; in vell both
        // must be altered. If a palette change upsets this, the exact counts at the end of the
        // loop lose their meaning.
        EXPECT_EQ (disabledInk == mixed, skin == Skin::space);
        EXPECT_EQ (idleInk == p.dim, skin == Skin::space);

        // Painted four times larger, so glyph strokes hold whole pixels of the ink.
        juce::TextButton pill ("HOLD"), tab ("SHORE");
        styled (pill, "pill", 80, 28).setEnabled (false);
        styled (tab, "tab", 120, 28);
        const auto pillText = drawn (80, 28, [&] (juce::Graphics& g) { look.drawButtonText (g, pill, false, false); }, 4.0f);
        const auto tabText = drawn (120, 28, [&] (juce::Graphics& g) { look.drawButtonText (g, tab, false, false); }, 4.0f);
        // The empty rectangle stands for the whole image here, as more than 20 matches are
        // expected in it.
        EXPECT_GT (count (pillText, disabledInk, {}, 1), 20) << (int) skin;
        EXPECT_GT (count (tabText, idleInk, {}, 1), 20) << (int) skin;
        // Only in vell do the raw and the corrected colours differ. In space they are equal, so
        // asking for no raw pixels would contradict the counts above.
        if (skin == Skin::vell)
        {
            EXPECT_EQ (count (pillText, mixed, {}, 0), 0);
            EXPECT_EQ (count (tabText, p.dim, {}, 0), 0);
        }
    }
}

TEST (LookDrawing, RotaryArcModulationDotAndDisabledKnob)
{
    LookAndFeel look;
    for (const auto skin : bothSkins)
    {
        SkinScope scope (skin);
        const auto& p = palette();
        // Looks at a 3 x 3 patch because at() rounds to whole pixels, with a wide tolerance for
        // the smoothed edges of the arc.
        const auto arcAt = [&] (const juce::Image& image, float proportion) {
            const auto pt = Dial::at (proportion, 44.0f);
            return count (image, p.accent, { pt.x - 1, pt.y - 1, 3, 3 }, 40) > 0;
        };

        // At the minimum no arc may show even near the start, at 0.1. At 0.8 the arc must cover
        // 0.4, halfway along it.
        Dial atStart (0.0, 1.0, 0.0), turned (0.0, 1.0, 0.8);
        EXPECT_FALSE (arcAt (atStart.paint (look), 0.1f));
        EXPECT_TRUE (arcAt (turned.paint (look), 0.4f));

        // A centred value sits at proportion 0.5, so both sides of it stay empty. -0.8 sits at
        // 0.1, so its arc runs from 0.1 to 0.5: 0.3 lies on it and 0.8 does not.
        Dial centred (-1.0, 1.0, 0.0), bipolarTurned (-1.0, 1.0, -0.8);
        for (auto* d : { &centred, &bipolarTurned })
            d->slider.getProperties().set ("bipolar", true);
        EXPECT_FALSE (arcAt (centred.paint (look), 0.4f));
        EXPECT_FALSE (arcAt (centred.paint (look), 0.6f));
        const auto bipolarImage = bipolarTurned.paint (look);
        EXPECT_TRUE (arcAt (bipolarImage, 0.3f));  // from the value up to the centre
        EXPECT_FALSE (arcAt (bipolarImage, 0.8f)); // nothing beyond the centre

        // The same dial and the same point that showed the arc above, so only the disabled state
        // can account for its absence. The dial stays disabled for the rest of this pass.
        turned.slider.setEnabled (false);
        const auto disabled = turned.paint (look);
        EXPECT_FALSE (arcAt (disabled, 0.4f));
        EXPECT_GT (count (disabled, p.dim.withAlpha ((juce::uint8) 0xbf), {}, 60), 0); // ticks still drawn

        // The modulation dot: at 0.5 a dot in accent2 at the top of the travel; none for -1.
        const auto top = Dial::at (0.5f, 44.0f);
        // The dial at its minimum is used because it has no arc. The patch around (50, 6) is
        // checked with no property, with -1 and with 0.5, in that order, since a property once set
        // remains on the slider.
        const juce::Rectangle<int> dotArea (top.x - 1, top.y - 1, 3, 3);
        EXPECT_EQ (count (atStart.paint (look), p.accent2, dotArea, 30), 0);
        atStart.slider.getProperties().set ("modPos", -1.0);
        EXPECT_EQ (count (atStart.paint (look), p.accent2, dotArea, 30), 0);
        atStart.slider.getProperties().set ("modPos", 0.5);
        EXPECT_GT (count (atStart.paint (look), p.accent2, dotArea, 30), 0);
    }
}

TEST (LookDrawing, LinearSliderBarFromTheLeftOrFromTheCentre)
{
    LookAndFeel look;
    for (const auto skin : bothSkins)
    {
        SkinScope scope (skin);
        const auto& p = palette();
        // The two sliders differ only in their range, and no "bipolar" property is set, so the
        // centre mark has to come from the range of -1 to 1.
        juce::Slider unipolar, bipolar;
        unipolar.setRange (0.0, 1.0);
        bipolar.setRange (-1.0, 1.0);
        // Here pos is a pixel along the 200 wide track, not a value. The sliders' own values are
        // never changed, so the bar must follow pos.
        const auto paint = [&] (juce::Slider& s, float pos) {
            return drawn (200, 20, [&] (juce::Graphics& g) {
                look.drawLinearSlider (g, 0, 0, 200, 20, pos, 0.0f, 0.0f, juce::Slider::LinearHorizontal, s);
            });
        };

        // Bar from the left edge; no centre mark.
        const auto left = paint (unipolar, 150.0f);
        // The area holds 100 x 2 = 200 pixels and more than 150 must match the accent exactly.
        EXPECT_GT (count (left, p.accent, { 20, 9, 100, 2 }, 0), 150);
        EXPECT_TRUE (blank (left, { 95, 5, 10, 3 }));

        // -1..1: a centre mark and a bar from the centre to the value only.
        const auto centre = paint (bipolar, 150.0f);
        EXPECT_FALSE (blank (centre, { 99, 6, 2, 3 }));
        // The centre is at x = 100 and the value at 150, so the area from 110 to 140 lies well
        // inside the bar. More than 50 of its 60 pixels must match.
        EXPECT_GT (count (centre, p.accent, { 110, 9, 30, 2 }, 0), 50);
        EXPECT_EQ (count (centre, p.accent, { 20, 9, 70, 2 }, 0), 0);
        // The mirrored case: the bar runs from 50 to 100, and everything sampled right of the
        // centre stays free of it.
        const auto below = paint (bipolar, 50.0f);
        EXPECT_GT (count (below, p.accent, { 60, 9, 30, 2 }, 0), 50);
        EXPECT_EQ (count (below, p.accent, { 110, 9, 80, 2 }, 0), 0);
    }
}

TEST (LookDrawing, PanelIsTranslucentInSpaceAndOpaqueInVell)
{
    for (const auto skin : bothSkins)
    {
        SkinScope scope (skin);
        const auto image = drawn (200, 120, [] (juce::Graphics& g) {
            LookAndFeel::drawPanel (g, { 0.0f, 0.0f, 200.0f, 120.0f }, 9.0f, {});
        });
        const auto inside = image.getPixelAt (100, 80);
        EXPECT_EQ (inside.getAlpha(), skin == Skin::space ? 235 : 255);
        // The alpha has been checked above, so it is removed to compare the colour alone. The
        // tolerance of 1 allows for rounding, as JUCE keeps translucent pixels multiplied by their
        // alpha.
        EXPECT_TRUE (near (inside.withAlpha ((juce::uint8) 255), palette().panel, 1));
        EXPECT_TRUE (near (image.getPixelAt (100, 0), palette().outline, 40)); // the frame

        // A titled panel draws its title on the line y + 18.
        const auto titled = drawn (200, 120, [] (juce::Graphics& g) {
            LookAndFeel::drawPanel (g, { 0.0f, 0.0f, 200.0f, 120.0f }, 2.0f, "history");
        });
        EXPECT_GT (count (titled, palette().ink, { 14, 10, 120, 16 }, 60), 5);
        // The untitled panel from above has no ink in the same band, so what is counted in the
        // titled one is the title and not the frame or the fill.
        EXPECT_EQ (count (image, palette().ink, { 14, 10, 120, 16 }, 60), 0);
    }
}

TEST (LookDrawing, LampOnGlowsAndLampOffIsDark)
{
    SkinScope scope (Skin::vell);
    const auto& p = palette();
    const auto lit = drawn (40, 20, [&] (juce::Graphics& g) { LookAndFeel::drawLed (g, { 20.0f, 10.0f }, true, p.accent, 6.0f); });
    const auto dark = drawn (40, 20, [&] (juce::Graphics& g) { LookAndFeel::drawLed (g, { 20.0f, 10.0f }, false, p.accent, 6.0f); });
    EXPECT_TRUE (near (lit.getPixelAt (18, 11), p.accent, 2));
    // Column 13 is seven pixels left of the lamp's centre. The same strip must be empty for the
    // dark lamp, which has no glow.
    EXPECT_FALSE (blank (lit, { 13, 5, 1, 10 })); // the glow reaches past the body
    EXPECT_TRUE (near (dark.getPixelAt (20, 10), p.background, 2));
    EXPECT_TRUE (blank (dark, { 13, 5, 1, 10 }));
}

TEST (LookDrawing, PopupMenuHeadersUseTheBodyFace)
{
    LookAndFeel look;
    const juce::Rectangle<int> row (0, 0, 300, 30);
    const auto header = drawn (300, 30, [&] (juce::Graphics& g) { look.drawPopupMenuSectionHeader (g, row, "POSITION  |  MIDI"); }, 2.0f);
    // The expected picture is drawn by hand: the 15 point font, 12 from the left, 284 = 300 - 12 -
    // 4 wide and 24 = 30 - 6 high, set at the bottom left.
    const auto expected = drawn (300, 30, [&] (juce::Graphics& g) {
        g.setFont (LookAndFeel::font (15.0f));
        g.setColour (look.findColour (juce::PopupMenu::headerTextColourId));
        g.drawFittedText ("POSITION  |  MIDI", 12, 0, 284, 24, juce::Justification::bottomLeft, 1);
    }, 2.0f);
    // Two blank images would match pixel for pixel, so the header must first be shown to hold
    // something.
    ASSERT_FALSE (blank (header));
    for (int y = 0; y < header.getHeight(); ++y)
        for (int x = 0; x < header.getWidth(); ++x)
            ASSERT_EQ (header.getPixelAt (x, y), expected.getPixelAt (x, y)) << x << ", " << y;
}

TEST (LookDrawing, TheRecordingMarkIsADotAsTallAsTheCapitals)
{
    // Neither face holds the mark: the look draws it.
    LookAndFeel look;
    for (const auto skin : bothSkins)
    {
        SkinScope scope (skin);
        // The space after the last escape matters: a hexadecimal escape takes in every hex digit
        // that follows, so a 1 placed directly after it would become part of it.
        juce::TextButton take (juce::String::fromUTF8 ("\xe2\x97\x8f 1.5 S"));
        styled (take, "acid", 64, 24).setToggleState (true, juce::dontSendNotification);
        const auto text = drawn (64, 24, [&] (juce::Graphics& g) { look.drawButtonText (g, take, false, false); }, 4.0f);

        const auto runs = inkRuns (text);
        // Stops the test here if glyphs merge or are missing, since the first and last runs are
        // taken to be the dot and the S. front() and back() on an empty vector would be undefined.
        ASSERT_EQ (runs.size(), 5u) << "the dot, 1, the point, 5 and S";
        const auto dot = runs.front(), capital = runs.back();
        // These tolerances are in the enlarged image, where 4 pixels are one pixel of the button.
        EXPECT_NEAR (dot.getWidth(), dot.getHeight(), 2);
        EXPECT_NEAR (dot.getHeight(), capital.getHeight(), 4);
        EXPECT_NEAR (dot.getCentreY(), capital.getCentreY(), 2);
        int filled = 0;
        for (int y = dot.getY(); y < dot.getBottom(); ++y)
            for (int x = dot.getX(); x < dot.getRight(); ++x)
                filled += text.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
        // A disc fills pi / 4, about 0.785, of the square around it, while a filled square would
        // give 1. The tolerance accepts roughly 0.71 to 0.87.
        EXPECT_NEAR ((double) filled / (double) (dot.getWidth() * dot.getHeight()), juce::MathConstants<double>::pi / 4.0, 0.08);
    }
}
