#pragma once

// An additive float RGBA light buffer and the opaque picture of the same size
// it makes over a sky of one colour per row. Lines of light only ever add; the
// tiles of 8 by 8 pixels they touch since the last `begin` are tracked so that
// only they are converted (and cleared for the next pass), and the picture
// changes only there, where the last pass lit and where the sky changed.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace vell::anima
{
// One light pixel (R, G, B, A floats, unbounded) as a premultiplied ARGB
// pixel: transparent when A or the brightest clamped channel is at most 0.002;
// else alpha 255 w (w = that channel) and the clamped channels × 255. With
// `dark` the colour bytes become 255 w × the channel of `shade` / 255.
juce::PixelARGB lightToArgb (const float* rgba, bool dark, juce::Colour shade);

// A colour as an opaque pixel of a sky row.
inline juce::PixelRGB opaquePixel (juce::Colour c)
{
    juce::PixelRGB pixel;
    pixel.set (c.getPixelARGB());
    return pixel;
}

class Light
{
public:
    // Sizes the buffer to w by h pixels (at least 1 by 1): a new size makes a
    // new zeroed buffer and a new picture, which the next `finish` paints
    // whole; the same size keeps them (the previous pass's `finish` left the
    // buffer dark). Then the touched range is empty.
    void begin (int w, int h);

    // Adds an anti-aliased, two-pixel-wide line of colour (r, g, b, a). A line
    // with a non-finite end lights nothing.
    void line (float x0, float y0, float x1, float y1, float r, float g, float b, float a);

    // Two lines over the same columns, from (x0, y0) to (x1, y1) in colour
    // `one` and from (x0, v0) to (x1, v1) in colour `two`: what the two
    // `line` calls in that order add, in one sweep where it can.
    using Rgba = std::array<float, 4>;
    void linePair (float x0, float x1, float y0, float y1, float v0, float v1, const Rgba& one, const Rgba& two);

    // Makes `image` the sky with the light blended over it (see lightToArgb):
    // converts the touched tiles and clears them in the buffer, and gives the
    // sky back to the tiles of the previous pass not touched now and to every
    // row whose sky changed. `sky` holds one colour per row (`height` of them).
    void finish (bool dark, juce::Colour shade, const std::vector<juce::PixelRGB>& sky);

    static constexpr int tileSize = 8;

    std::vector<float> pixels; // four floats per pixel, row-major
    int width = 0, height = 0;
    juce::Image image;                  // RGB
    std::vector<juce::PixelRGB> skyShown; // the sky `image` holds, per row; empty after a new size
    int tilesAcross = 0, tilesDown = 0;
    std::vector<juce::uint8> litTiles;      // touched since `begin`, row-major
    std::vector<juce::uint8> previousTiles; // what the previous `finish` converted

private:
    void lit (bool steep, int firstLit, int lastLit, float lowest, float highest);
    void touch (int x0, int x1, int y0, int y1);
};
} // namespace vell::anima
