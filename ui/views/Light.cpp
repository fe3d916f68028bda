#include "ui/views/Light.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vell::anima
{
juce::PixelARGB lightToArgb (const float* rgba, bool dark, juce::Colour shade)
{
    juce::PixelARGB pixel (0, 0, 0, 0);
    if (! (rgba[3] > 0.002f))
        return pixel;
    const auto r = juce::jlimit (0.0f, 1.0f, rgba[0]);
    const auto g = juce::jlimit (0.0f, 1.0f, rgba[1]);
    const auto b = juce::jlimit (0.0f, 1.0f, rgba[2]);
    const auto w = std::max ({ r, g, b });
    if (w <= 0.002f)
        return pixel;
    const auto alpha = (juce::uint8) (255.0f * w);
    if (dark)
        pixel.setARGB (alpha, (juce::uint8) (255.0f * w * shade.getRed() / 255.0f),
                       (juce::uint8) (255.0f * w * shade.getGreen() / 255.0f),
                       (juce::uint8) (255.0f * w * shade.getBlue() / 255.0f));
    else
        pixel.setARGB (alpha, (juce::uint8) (255.0f * r), (juce::uint8) (255.0f * g), (juce::uint8) (255.0f * b));
    return pixel;
}

void Light::begin (int w, int h)
{
    w = std::max (w, 1);
    h = std::max (h, 1);
    if (w != width || h != height)
    {
        width = w;
        height = h;
        pixels.assign ((size_t) w * (size_t) h * 4, 0.0f);
        image = juce::Image (juce::Image::RGB, w, h, false);
        skyShown.clear();
        tilesAcross = (w + tileSize - 1) / tileSize;
        tilesDown = (h + tileSize - 1) / tileSize;
        litTiles.assign ((size_t) tilesAcross * (size_t) tilesDown, 0);
        previousTiles.assign (litTiles.size(), 0);
    }
}

// Marks the tiles of pixels x0..x1, y0..y1 (inclusive, inside the buffer).
void Light::touch (int x0, int x1, int y0, int y1)
{
    for (int ty = y0 / tileSize; ty <= y1 / tileSize; ++ty)
    {
        auto* row = litTiles.data() + (size_t) ty * (size_t) tilesAcross;
        std::fill (row + x0 / tileSize, row + x1 / tileSize + 1, (juce::uint8) 1);
    }
}

void Light::line (float x0, float y0, float x1, float y1, float r, float g, float b, float a)
{
    if (! (std::isfinite (x0) && std::isfinite (y0) && std::isfinite (x1) && std::isfinite (y1)))
        return;

    const bool steep = std::abs (y1 - y0) > std::abs (x1 - x0);
    if (steep)
    {
        std::swap (x0, y0);
        std::swap (x1, y1);
    }
    if (x0 > x1)
    {
        std::swap (x0, x1);
        std::swap (y0, y1);
    }

    const auto k = x1 > x0 ? (y1 - y0) / (x1 - x0) : 0.0f;
    const auto weight = std::sqrt (k * k + 1.0f);
    const float colour[4] { r * weight, g * weight, b * weight, a * weight };
    const auto stepSize = steep ? height : width;
    const auto otherSize = steep ? width : height;

    // Clamped in floating point before any conversion to int.
    const auto first = (int) std::min (std::max (0.0, std::ceil ((double) x0)), (double) stepSize);
    const auto last = (int) std::min (std::ceil ((double) x1), (double) stepSize);

    // Along the line i, across it j: pixel (i, j) lies at x = i, y = j, or at
    // x = j, y = i for a steep line.
    const auto stride = steep ? (size_t) 4 : (size_t) width * 4;
    const auto along = steep ? (size_t) width * 4 : (size_t) 4;
    const auto add = [&colour] (float* p, float w)
    {
        p[0] += colour[0] * w;
        p[1] += colour[1] * w;
        p[2] += colour[2] * w;
        p[3] += colour[3] * w;
    };

    // c is the line's position across at i. Every pixel with c past -1
    // lights the pixel at its floor (when inside) by 1 - f and the next by f.
    // c moves one way only, so the lit pixels are one run: the rows it lit
    // follow from its first and last pixel.
    auto c = y0 + ((float) first - x0) * k;
    const auto inside = [otherSize] (float v) { return v > -1.0f && v < (float) otherSize; };
    int i = first;
    for (; i < last && ! inside (c); ++i, c += k)
        ;
    const int firstLit = i;
    const auto cFirst = c;
    auto cLast = c;
    for (; i < last && inside (c); ++i, c += k)
    {
        const auto j = (int) (c + 1.0f) - 1; // the floor, as c + 1 > 0
        const auto f = std::max (c - (float) j, 0.0f);
        auto* column = pixels.data() + (size_t) i * along;
        if (j >= 0)
            add (column + (size_t) j * stride, 1.0f - f);
        if (j + 1 < otherSize)
            add (column + (size_t) (j + 1) * stride, f);
        cLast = c;
    }
    const int lastLit = i - 1;
    if (lastLit >= firstLit)
        lit (steep, firstLit, lastLit, std::min (cFirst, cLast), std::max (cFirst, cLast));
}

void Light::lit (bool steep, int firstLit, int lastLit, float lowest, float highest)
{
    // Across the line the lit pixels run from the floor of its lowest
    // position to the one after the floor of its highest.
    const auto otherSize = steep ? width : height;
    const auto floorOf = [] (float v) { return (int) (v + 1.0f) - 1; };
    const auto top = floorOf (highest);
    const auto acrossFirst = std::max (floorOf (lowest), 0);
    const auto acrossLast = highest > (float) top && top + 1 < otherSize ? top + 1 : top;
    if (steep)
        touch (acrossFirst, acrossLast, firstLit, lastLit);
    else
        touch (firstLit, lastLit, acrossFirst, acrossLast);
}

void Light::linePair (float x0, float x1, float y0, float y1, float v0, float v1, const Rgba& one, const Rgba& two)
{
    const auto finite = [] (float a, float b, float c, float d) { return std::isfinite (a) && std::isfinite (b) && std::isfinite (c) && std::isfinite (d); };
    const auto dx = std::abs (x1 - x0);
    const auto drawApart = [&]
    {
        line (x0, y0, x1, y1, one[0], one[1], one[2], one[3]);
        line (x0, v0, x1, v1, two[0], two[1], two[2], two[3]);
    };
    if (! (finite (x0, x1, y0, y1) && finite (v0, v1, 0.0f, 0.0f)) || std::abs (y1 - y0) > dx || std::abs (v1 - v0) > dx)
        return drawApart();
    if (x0 > x1)
    {
        std::swap (x0, x1);
        std::swap (y0, y1);
        std::swap (v0, v1);
    }
    const auto k = x1 > x0 ? (y1 - y0) / (x1 - x0) : 0.0f;
    const auto kv = x1 > x0 ? (v1 - v0) / (x1 - x0) : 0.0f;
    const auto first = (int) std::min (std::max (0.0, std::ceil ((double) x0)), (double) width);
    const auto last = (int) std::min (std::ceil ((double) x1), (double) width);
    auto c = y0 + ((float) first - x0) * k;
    auto cv = v0 + ((float) first - x0) * kv;

    // One sweep only where both lines stay a pixel inside the buffer all the
    // way: there `line` would light every step of both.
    const auto end = (float) (last - 1 - first);
    const auto well = [this] (float a, float b) { return std::min (a, b) >= 0.0f && std::max (a, b) <= (float) height - 2.0f; };
    if (last <= first || ! well (c, c + end * k) || ! well (cv, cv + end * kv))
        return drawApart();

    const auto weighted = [] (const Rgba& colour, float w) { return Rgba { colour[0] * w, colour[1] * w, colour[2] * w, colour[3] * w }; };
    const auto a = weighted (one, std::sqrt (k * k + 1.0f)), b = weighted (two, std::sqrt (kv * kv + 1.0f));
    const auto stride = (size_t) width * 4;
    const auto add = [] (float* p, const Rgba& colour, float w)
    {
        p[0] += colour[0] * w;
        p[1] += colour[1] * w;
        p[2] += colour[2] * w;
        p[3] += colour[3] * w;
    };
    const auto cFirst = c, cvFirst = cv;
    auto cLast = c, cvLast = cv;
    for (int i = first; i < last; ++i, c += k, cv += kv)
    {
        auto* column = pixels.data() + (size_t) i * 4;
        const auto j = (int) (c + 1.0f) - 1, jv = (int) (cv + 1.0f) - 1; // the floors, as in `line`
        const auto f = std::max (c - (float) j, 0.0f), fv = std::max (cv - (float) jv, 0.0f);
        add (column + (size_t) j * stride, a, 1.0f - f);
        add (column + (size_t) (j + 1) * stride, a, f);
        add (column + (size_t) jv * stride, b, 1.0f - fv);
        add (column + (size_t) (jv + 1) * stride, b, fv);
        cLast = c;
        cvLast = cv;
    }
    lit (false, first, last - 1, std::min (cFirst, cLast), std::max (cFirst, cLast));
    lit (false, first, last - 1, std::min (cvFirst, cvLast), std::max (cvFirst, cvLast));
}

void Light::finish (bool dark, juce::Colour shade, const std::vector<juce::PixelRGB>& sky)
{
    jassert (sky.size() == (size_t) height);
    const auto same = [] (juce::PixelRGB a, juce::PixelRGB b) { return a.getNativeARGB() == b.getNativeARGB(); };
    const bool whole = skyShown.size() != (size_t) height;
    skyShown.resize ((size_t) height);

    // An RGB image keeps its pixels side by side in each row.
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    jassert (data.pixelStride == (int) sizeof (juce::PixelRGB));
    for (int y = 0; y < height; ++y)
    {
        const auto skyHere = sky[(size_t) y];
        const bool skyChanged = whole || ! same (skyShown[(size_t) y], skyHere);
        skyShown[(size_t) y] = skyHere;
        const auto* lit = litTiles.data() + (size_t) (y / tileSize) * (size_t) tilesAcross;
        const auto* litBefore = previousTiles.data() + (size_t) (y / tileSize) * (size_t) tilesAcross;
        auto* destination = reinterpret_cast<juce::PixelRGB*> (data.getLinePointer (y));
        for (int tx = 0; tx < tilesAcross; ++tx)
        {
            const auto x0 = tx * tileSize, x1 = std::min (x0 + tileSize, width);
            if (lit[tx] == 0)
            {
                if (skyChanged || litBefore[tx] != 0)
                    std::fill (destination + x0, destination + x1, skyHere);
                continue;
            }
            // Each lit pixel is cleared as it is converted, so the next pass
            // starts dark; a dark pixel is only read.
            auto* source = pixels.data() + ((size_t) y * (size_t) width + (size_t) x0) * 4;
            for (int x = x0; x < x1; ++x, source += 4)
            {
                destination[x] = skyHere;
                if (source[0] == 0.0f && source[1] == 0.0f && source[2] == 0.0f && source[3] == 0.0f)
                    continue;
                destination[x].blend (lightToArgb (source, dark, shade));
                source[0] = source[1] = source[2] = source[3] = 0.0f;
            }
        }
    }
    std::swap (litTiles, previousTiles);
    std::fill (litTiles.begin(), litTiles.end(), (juce::uint8) 0);
}
} // namespace vell::anima
