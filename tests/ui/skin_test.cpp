// Skins, palettes, the two embedded faces and the contrast rule.
#include "tests/KitTestKit.h"
#include "ui/kit/Legible.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using vell::legible::contrast;
using vell::legible::reach;

TEST (Skin, StartsAsSpaceAndUnknownSkinsGiveVell)
{
    EXPECT_EQ (currentSkin(), Skin::space);
    EXPECT_EQ (&getPalette (Skin::space), &getPalette (Skin::space));
    EXPECT_TRUE (getPalette (Skin::space).spaceStyle);
    EXPECT_FALSE (getPalette (Skin::vell).spaceStyle);
    EXPECT_EQ (&getPalette (static_cast<Skin> (7)), &getPalette (Skin::vell));
    EXPECT_EQ (&fjord(), &fjord());
    EXPECT_EQ (fjord().mint, juce::Colour (0xff59f0c8));
}

TEST (Legible, ReachEdgeCases)
{
    const juce::Colour black (0xff000000), white (0xffffffff), darkBacking (0xff101010), lightBacking (0xffe0e0e0);

    // Already legible: the colour itself, made opaque.
    EXPECT_EQ (reach (juce::Colour (0x80ffffff), black, 4.5f), white);
    EXPECT_EQ (reach (juce::Colour (0x40ffa040), black, 3.0f), juce::Colour (0xffffa040));

    // No lightness reaches a ratio above 21: white on dark, black on light.
    EXPECT_EQ (reach (juce::Colour (0xff808080), darkBacking, 22.0f), white);
    EXPECT_EQ (reach (juce::Colour (0xff808080), lightBacking, 22.0f), black);

    struct Case
    {
        juce::Colour fg, bg;
        float ratio;
    };
    const Case cases[] {
        { juce::Colour (0xff404040), black, 7.0f },        // grey on dark: steps toward white
        { black, darkBacking, 3.0f },                      // black: hue 0, saturation 0, greys of lightness i / 100
        { juce::Colour (0xff909090), lightBacking, 6.0f }, // grey on light: steps toward black
    };
    for (const auto& c : cases)
    {
        const auto result = reach (c.fg, c.bg, c.ratio);
        EXPECT_EQ (result.getAlpha(), 255);
        EXPECT_EQ (result.getRed(), result.getGreen());
        EXPECT_EQ (result.getGreen(), result.getBlue());
        EXPECT_GE (contrast (result, c.bg), c.ratio);
        // The first step that meets the ratio wins: it only just meets it.
        EXPECT_LT (contrast (result, c.bg), c.ratio * 1.1);
    }

    // A coloured foreground keeps its hue while it is lifted.
    const auto lifted = reach (juce::Colour (0xff8a3010), black, 7.0f);
    EXPECT_NEAR (lifted.getHue(), juce::Colour (0xff8a3010).getHue(), 0.02f);
    EXPECT_GE (contrast (lifted, black), 7.0);
}

TEST (Legible, DimTextOnPanels)
{
    // Idle text: VELL's dim is lifted to 5:1 on its panel, SPACE's already reads.
    const auto& vellSkin = getPalette (Skin::vell);
    const auto& spaceSkin = getPalette (Skin::space);
    EXPECT_LT (contrast (vellSkin.dim, vellSkin.panel), 5.0);
    EXPECT_NE (reach (vellSkin.dim, vellSkin.panel, 5.0f), vellSkin.dim);
    EXPECT_EQ (reach (spaceSkin.dim, spaceSkin.panel, 5.0f), spaceSkin.dim);
}

TEST (Fonts, HeightsAndKerning)
{
    const std::pair<float, float> body[] { { 10.0f, 14.0f }, { 14.0f, 14.0f }, { 16.0f, 16.0f } };
    for (const auto& [asked, height] : body)
        EXPECT_FLOAT_EQ (LookAndFeel::font (asked).getHeight(), height) << asked;

    const std::pair<float, float> headings[] { { 11.0f, 8.658009f }, { 12.0f, 8.658009f }, { 13.0f, 9.36f } };
    for (const auto& [asked, height] : headings)
        EXPECT_NEAR (LookAndFeel::heading (asked).getHeight(), height, 1e-5) << asked;

    EXPECT_FLOAT_EQ (LookAndFeel::font (14.0f).getExtraKerningFactor(), 0.06f);
    EXPECT_FLOAT_EQ (LookAndFeel::heading (14.0f).getExtraKerningFactor(), 0.18f);
}

TEST (Fonts, EmbeddedFacesWithoutALookAndFeel)
{
    // No look-and-feel of ours exists in this test.
    const auto body = LookAndFeel::font (14.0f).getTypefacePtr();
    const auto head = LookAndFeel::heading (12.0f).getTypefacePtr();
    ASSERT_NE (body, nullptr);
    ASSERT_NE (head, nullptr);
    EXPECT_TRUE (body->getName().startsWith ("Saira Condensed")) << body->getName();
    EXPECT_TRUE (head->getName().startsWith ("Syncopate")) << head->getName();
    EXPECT_FALSE (body->getName().containsIgnoreCase ("DejaVu"));

    // The faces really draw: a word has width in both.
    EXPECT_GT (LookAndFeel::font (14.0f).getStringWidthFloat ("GRAIN"), 10.0f);
    EXPECT_GT (LookAndFeel::heading (13.0f).getStringWidthFloat ("GRAIN"), 10.0f);
}

TEST (Fonts, TheLookDrawsMenusAndPlainTextInTheBodyFace)
{
    LookAndFeel look;
    EXPECT_TRUE (look.getPopupMenuFont().getTypefacePtr()->getName().startsWith ("Saira Condensed"));
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 15.0f);
    EXPECT_TRUE (look.getTypefaceForFont (juce::Font (14.0f))->getName().startsWith ("Saira Condensed"));
}

TEST (LookAndFeel, ApplyColoursFollowsTheSkin)
{
    using Field = juce::Colour Palette::*;
    const std::pair<int, Field> ids[] {
        { 0x1005700, &Palette::shade },   { 0x1000700, &Palette::background }, { 0x1000600, &Palette::ink },
        { 0x1000601, &Palette::dim },     { 0x1000900, &Palette::accent },     { 0x1000800, &Palette::background },
        { 0x1001b00, &Palette::background }, { 0x1001c00, &Palette::ink },     { 0x1001800, &Palette::panel },
        { 0x1001810, &Palette::ink },     { 0x1000200, &Palette::background }, { 0x1000201, &Palette::ink },
        { 0x1000205, &Palette::track },   { 0x1000206, &Palette::accent },     { 0x1000100, &Palette::face },
        { 0x1000102, &Palette::ink },     { 0x1000af0, &Palette::background }, { 0x1000af1, &Palette::outline },
    };

    vell::testkit::SkinScope scope (Skin::space);
    LookAndFeel look;
    for (const auto skin : vell::testkit::bothSkins)
    {
        currentSkin() = skin;
        look.applyColours();
        const auto& p = getPalette (skin);
        for (const auto& [id, field] : ids)
            EXPECT_EQ (look.findColour (id), p.*field) << std::hex << id << " skin " << (int) skin;
    }

    // A component with its own colour keeps it; the others follow the look.
    juce::TextButton own, plain;
    own.setLookAndFeel (&look);
    plain.setLookAndFeel (&look);
    own.setColour (juce::TextButton::buttonColourId, juce::Colours::red);
    currentSkin() = Skin::vell;
    look.applyColours();
    EXPECT_EQ (own.findColour (juce::TextButton::buttonColourId), juce::Colours::red);
    EXPECT_EQ (plain.findColour (juce::TextButton::buttonColourId), getPalette (Skin::vell).face);
    own.setLookAndFeel (nullptr);
    plain.setLookAndFeel (nullptr);
}
