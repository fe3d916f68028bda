#pragma once

// Many small anti-aliased discs drawn at once. Each disc is blended from a
// coverage mask into a layer at the context's device resolution, and the
// layer is drawn in one blit: no path, edge table or allocation per disc.
// The masks are made for a fixed set of diameters, each at sixteen
// quarter-pixel offsets, whenever the set or the pixel scale changes. Soft
// glows of any radius are worked out pixel by pixel into the same layer.

#include <juce_graphics/juce_graphics.h>

#include <span>
#include <vector>

namespace vell::brisanca::ui
{
// How much of each pixel of a `side` by `side` square a disc of `diameter`
// pixels centred at (cx, cy) covers, 0..255 row by row: sixteen sub-rows per
// pixel, each taken exactly across.
std::vector<juce::uint8> discCoverage (float diameter, float cx, float cy, int side);

class DiscLayer
{
public:
    static constexpr int phases = 4; // quarter-pixel offsets across and down

    // Makes the masks of `diameters` (view units) at `pixelScale` device
    // pixels per unit, unless they are made for exactly these already.
    void prepare (std::span<const float> diameters, float pixelScale);

    // Starts a frame over `area` (view units) of `g`: sizes the layer to
    // cover it at the prepared scale and clears what the last frame lit.
    // Discs outside the context's clip are left out.
    void begin (const juce::Graphics& g, juce::Rectangle<float> area);

    // Blends disc `diameter` (an index into the prepared diameters) centred
    // at `centre` (view units) in `colour`, as a filled ellipse in that
    // colour would be.
    void disc (int diameter, juce::Point<float> centre, juce::Colour colour);

    // Blends a disc of `radius` (view units) around `centre` that fades
    // evenly from `colour` at the centre to clear at the rim, as a radial
    // gradient from that colour to clear fills it.
    void glow (juce::Point<float> centre, float radius, juce::Colour colour);

    // Draws the layer where it belongs in the view: the part lit this frame.
    void draw (juce::Graphics&) const;

    float pixelScale() const { return scale; }
    int maskCount() const { return (int) masks.size(); }

    // The layer itself and where its top left pixel lies, in device pixels.
    const juce::Image& image() const { return layer; }
    juce::Point<int> origin() const { return layerOrigin; }

private:
    // The part of `square` (layer pixels) on the layer, now counted as lit.
    juce::Rectangle<int> lightUp (juce::Rectangle<int> square);

    struct Mask
    {
        int side = 0, half = 0; // the square's side; its centre pixel from the top left
        size_t offset = 0;      // into `strength`
        size_t firstRow = 0;    // into `rows`
    };

    // The columns of a mask row that the disc touches.
    struct Row
    {
        int first = 0, end = 0;
    };

    std::vector<float> diameters;
    float scale = 0.0f;
    std::vector<juce::uint16> strength; // coverage as a blend multiplier: 256 for a whole pixel
    std::vector<Row> rows;              // one per mask row
    std::vector<Mask> masks;            // per diameter, phases x phases of them

    juce::Image layer;
    juce::Point<int> layerOrigin;
    juce::Rectangle<int> lit;     // in layer pixels
    juce::Rectangle<int> visible; // the part of the layer inside the clip
    std::vector<juce::uint16> rowStrength; // a glow's row, one per layer column
};
} // namespace vell::brisanca::ui
