// When the pictures views keep between frames are drawn again: a cached
// layer and a stretched picture, against size, place, pixel scale and the
// picture itself; and that kept pictures are drawn back at full strength.

#include "tests/AllocationCounter.h"
#include "ui/views/CachedLayer.h"
#include "ui/views/DiscLayer.h"
#include "ui/views/StretchedPicture.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace vell::brisanca::ui;

namespace
{
// A software image of 100 x 80 logical units with a context scaled to match: at 1.8 it has 180 x
// 144 pixels, while the tests go on giving areas in logical units. Two targets with different
// scales let one kept picture meet a change of scale.
struct Target
{
    explicit Target (float scale)
        : image (juce::Image::ARGB, juce::roundToInt (100 * scale), juce::roundToInt (80 * scale), true,
                 juce::SoftwareImageType()),
          g (image)
    {
        g.addTransform (juce::AffineTransform::scale (scale));
    }
    // The image has to stay declared before the context: members are initialised in this order,
    // and g is constructed from image.
    juce::Image image;
    juce::Graphics g;
};
} // namespace

// One layer goes through all the cases in order, so each row is judged against the state the row
// before it left. The table separates two costs: drawing the contents again, and allocating a new
// picture to draw them in. Only the "changed" row needs the first without the second.
TEST (CachedLayer, IsDrawnAgainOnlyWhenChangedOrItsPixelsOrScaleAreNew)
{
    CachedLayer layer;
    Target one (1.0f), big (1.8f);
    const juce::Rectangle<float> area (10.0f, 10.0f, 40.0f, 20.0f);

    struct Case
    {
        const char* what;
        juce::Graphics& g;
        juce::Rectangle<float> area;
        bool changed, redrawn, newPicture;
    };
    const Case cases[] = {
        { "nothing drawn yet", one.g, area, false, true, true },
        { "the same frame", one.g, area, false, false, false },
        { "what it shows changed", one.g, area, true, true, false },
        { "moved by a whole pixel", one.g, area.translated (1.0f, 0.0f), false, true, true },
        { "a new scale", big.g, area.translated (1.0f, 0.0f), false, true, true },
        { "grown", big.g, area.withWidth (60.0f), false, true, true },
    };
    for (const auto& c : cases)
    {
        // This copy shares the old picture's pixels and keeps them alive, so the comparison below
        // tells whether the layer still holds the same picture, not whether two pictures look
        // alike.
        const auto before = layer.picture();
        // A null result means that the kept pixels still serve and the caller draws nothing;
        // otherwise the contents have to be drawn through the returned context.
        auto* redraw = layer.redraw (c.g, c.area, c.changed);
        EXPECT_EQ (redraw != nullptr, c.redrawn) << c.what;
        EXPECT_EQ (layer.picture() != before, c.newPicture) << c.what;
        if (redraw != nullptr)
        {
            // The white left here gives the last check of this test something to find if a redraw
            // did not clear the picture.
            redraw->setColour (juce::Colours::white);
            redraw->fillRect (c.area);
        }
    }
    // The last case covers x 10 to 70 and y 10 to 30 in logical units; times 1.8 that is 18 to 126
    // and 18 to 54, so 108 x 36 pixels.
    EXPECT_EQ (layer.picture().getBounds(), juce::Rectangle<int> (108, 36)) << "device pixels 18..126 by 18..54";

    // Drawing it again when it changed reuses the picture and its context.
    layer.redraw (big.g, area.withWidth (60.0f), false);
    // The call before this one used the same area and scale, so the changed flag is the only
    // difference being measured.
    EXPECT_EQ (vell::testkit::allocationsDuring ([&] { layer.redraw (big.g, area.withWidth (60.0f), true); }), 0);
    EXPECT_EQ (layer.picture().getPixelAt (5, 5).getAlpha(), 0) << "a redraw starts from a clear picture";
}

// Unlike the cached layer, this picture survives a move: its pixels depend on the source, the size
// and the scale, not on the place. As above, the cases share one object and each builds on the one
// before.
TEST (StretchedPicture, IsStretchedAgainOnlyForANewPictureSizeOrScale)
{
    StretchedPicture kept;
    Target one (1.0f), big (1.8f);
    juce::Image picture (juce::Image::ARGB, 4, 2, true);
    // Only the bottom right of the 4 x 2 pixels is set, so the checks at the end can tell exactly
    // where its edge falls after stretching.
    picture.setPixelAt (3, 1, juce::Colours::red);
    const juce::Rectangle<float> area (0.0f, 0.0f, 40.0f, 20.0f);

    struct Case
    {
        const char* what;
        juce::Graphics& g;
        juce::Image picture;
        juce::Rectangle<float> area;
        bool stretchedAgain;
    };
    const Case cases[] = {
        { "the first frame", one.g, picture, area, true },
        { "the same picture", one.g, picture, area, false },
        { "moved", one.g, picture, area.translated (5.0f, 5.0f), false },
        { "a new scale", big.g, picture, area, true },
        { "a new size", big.g, picture, area.withWidth (30.0f), true },
        { "a new picture", big.g, picture.createCopy(), area.withWidth (30.0f), true },
    };
    for (const auto& c : cases)
    {
        // Holding the old stretched copy keeps its pixels alive, so a newly made one cannot be
        // mistaken for it.
        const auto before = kept.stretched();
        kept.draw (c.g, c.picture, c.area);
        EXPECT_EQ (kept.stretched() != before, c.stretchedAgain) << c.what;
    }

    // Each device pixel takes the nearest picture pixel.
    const auto& copy = kept.stretched();
    // The last area is 30 wide at a scale of 1.8, which makes 54 device pixels.
    EXPECT_EQ (copy.getWidth(), 54);
    EXPECT_EQ (copy.getPixelAt (copy.getWidth() - 1, copy.getHeight() - 1), juce::Colours::red);
    // Each of the four source columns covers 13.5 device pixels, so the red one starts at 40.5.
    // Integer division gives 54 * 3 / 4 - 1 = 39, which still lies in the clear third column;
    // smooth interpolation would have let some red in here.
    EXPECT_EQ (copy.getPixelAt (copy.getWidth() * 3 / 4 - 1, copy.getHeight() - 1).getAlpha(), 0);
}

// A picture kept between frames is put back as it was made, not faded by the
// opacity of whatever colour the view set last (the context draws images at
// that opacity).
TEST (KeptPictures, AreDrawnAtFullStrengthAfterATranslucentColour)
{
    const juce::Colour white (0xffffffffu);
    juce::Image opaque (juce::Image::ARGB, 4, 4, false, juce::SoftwareImageType());
    opaque.clear (opaque.getBounds(), white);

    // A disc 12 wide centred on (50, 40) covers the pixel read at the end.
    const float diameter[] { 12.0f };
    DiscLayer discs;
    CachedLayer layer;
    StretchedPicture stretched;
    const std::pair<const char*, std::function<void (juce::Graphics&)>> cases[] {
        { "disc layer", [&] (juce::Graphics& g)
          {
              discs.prepare (diameter, 1.0f);
              discs.begin (g, { 0.0f, 0.0f, 100.0f, 80.0f });
              discs.disc (0, { 50.0f, 40.0f }, white);
              // Set last before the draw, as a view might leave it. A picture drawn at this
              // opacity would come out at an alpha near 77 instead of 255.
              g.setColour (white.withAlpha (0.3f));
              discs.draw (g);
          } },
        { "cached layer", [&] (juce::Graphics& g)
          {
              // Passing true for changed asks for a context even if the layer already holds a
              // picture.
              if (auto* inside = layer.redraw (g, { 0.0f, 0.0f, 100.0f, 80.0f }, true))
                  inside->fillAll (white);
              g.setColour (white.withAlpha (0.3f));
              layer.draw (g);
          } },
        { "cached layer, leaving the colour black", [&] (juce::Graphics& g)
          {
              if (auto* inside = layer.redraw (g, { 0.0f, 0.0f, 100.0f, 80.0f }, true))
                  inside->fillAll (white);
              g.setColour (white.withAlpha (0.3f));
              layer.drawLeavingBlack (g);
          } },
        { "stretched picture", [&] (juce::Graphics& g)
          {
              g.setColour (white.withAlpha (0.3f));
              stretched.draw (g, opaque, { 0.0f, 0.0f, 100.0f, 80.0f });
          } },
    };
    for (const auto& [name, draw] : cases)
    {
        // A new target for each case, since white left by an earlier one would hide a picture
        // drawn too faintly.
        Target target (1.0f);
        draw (target.g);
        EXPECT_EQ (target.image.getPixelAt (50, 40), white) << name;
    }
}
