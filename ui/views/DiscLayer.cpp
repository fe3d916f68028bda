/*
 * Gathers discs and glows in one picture at device resolution and copies it out in one go. prepare
 * builds coverage masks for a list of diameters at a pixel scale; begin fits the layer to an area,
 * using that scale, and clears what was lit before; disc and glow blend into the layer; draw
 * copies it. The calls go in that order, and disc names its diameter by the index in prepare's
 * list. `lit` bounds the pixels touched since begin, which keeps both clearing and copying small.
 */
#include "ui/views/DiscLayer.h"

#include "ui/views/DevicePixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vell::brisanca::ui
{
namespace
{
// Blends `source` over the `count` pixels of `row`, pixel k scaled by
// strength[k] / 256, exactly as PixelARGB::blend does for a pixel an edge
// table covers partly (or, at 256, wholly): the source's channels scaled by
// the strength, rounded down, and each pixel channel kept by 256 - that
// alpha, rounded down. With premultiplied colours no channel can pass 255,
// so nothing needs clamping, and four pixels go at once.
void blendRow (juce::PixelARGB* row, const juce::uint16* strength, int count, juce::PixelARGB source)
{
    using Bytes = juce::uint8 __attribute__ ((vector_size (16)));
    using Words = juce::uint16 __attribute__ ((vector_size (32)));
    using Four = juce::uint16 __attribute__ ((vector_size (8)));
    // `keep` takes bytes 3, 7, 11 and 15 as the alphas of four pixels, so alpha has to be the last
    // byte of each.
    static_assert (sizeof (juce::PixelARGB) == 4 && juce::PixelARGB::indexA == 3, "pixels in memory as B, G, R, A");

    const auto native = source.getNativeARGB();
    Bytes repeated;
    for (int k = 0; k < 4; ++k)
        std::memcpy (reinterpret_cast<juce::uint8*> (&repeated) + 4 * k, &native, 4);
    const auto colour = __builtin_convertvector (repeated, Words);

    auto* bytes = reinterpret_cast<juce::uint8*> (row);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        Four four;
        // Copied with memcpy because neither the strengths nor the row need start at a vector's
        // alignment.
        std::memcpy (&four, strength + i, sizeof (four));
        // Each strength is repeated for its pixel's four channels. The products fit 16 bits, as
        // 255 * 256 is 65280. An opaque source at strength 128 gets alpha 127, and the pixel below
        // keeps 129 / 256 of itself.
        const Words scaled = (colour * __builtin_shufflevector (four, four, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3)) >> 8;
        const Words keep = 256 - __builtin_shufflevector (scaled, scaled, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
        Bytes pixels;
        std::memcpy (&pixels, bytes + 4 * i, sizeof (pixels));
        pixels = __builtin_convertvector (((__builtin_convertvector (pixels, Words) * keep) >> 8) + scaled, Bytes);
        std::memcpy (bytes + 4 * i, &pixels, sizeof (pixels));
    }
    for (; i < count; ++i)
        if (strength[i] >= 256)
            row[i].blend (source);
        else
            row[i].blend (source, strength[i]);
}
} // namespace

// How much of each pixel in a `side` by `side` square a disc covers, from 0 to 255. Each pixel row
// is cut into 16 lines, and the overlap along a line is exact: a line inside the disc from 2.25 to
// 5.5 adds 0.75 of a sixteenth to pixel 2, a whole one to pixels 3 and 4, and half of one to pixel
// 5.
std::vector<juce::uint8> discCoverage (float diameter, float cx, float cy, int side)
{
    constexpr int subRows = 16;
    const auto n = (size_t) std::max (side, 0);
    std::vector<float> covered (n * n, 0.0f);
    const float r = 0.5f * diameter;
    for (size_t y = 0; y < n; ++y)
        for (int s = 0; s < subRows; ++s)
        {
            const float dy = (float) y + ((float) s + 0.5f) / (float) subRows - cy;
            // Lines outside the disc would put a negative number under the root. Written as a
            // negated comparison, the test skips a NaN as well.
            if (! (std::abs (dy) < r))
                continue;
            const float reach = std::sqrt (r * r - dy * dy);
            const float left = cx - reach, right = cx + reach;
            const auto first = (size_t) std::clamp ((int) std::floor (left), 0, (int) n);
            // One past the last pixel touched. When `right` is a whole number this takes in one
            // pixel too many, which the max below gives 0.
            const auto last = (size_t) std::clamp ((int) std::floor (right) + 1, 0, (int) n);
            for (size_t x = first; x < last; ++x)
                covered[y * n + x] += std::max (0.0f, std::min ((float) x + 1.0f, right) - std::max ((float) x, left)) / (float) subRows;
        }

    std::vector<juce::uint8> result (covered.size());
    std::transform (covered.begin(), covered.end(), result.begin(),
                    [] (float c) { return (juce::uint8) juce::roundToInt (std::clamp (c, 0.0f, 1.0f) * 255.0f); });
    return result;
}

void DiscLayer::prepare (std::span<const float> wanted, float pixelScale)
{
    if (pixelScale == scale && std::equal (wanted.begin(), wanted.end(), diameters.begin(), diameters.end()))
        return;

    diameters.assign (wanted.begin(), wanted.end());
    scale = pixelScale;
    strength.clear();
    rows.clear();
    masks.clear();
    for (const float units : diameters)
    {
        const float d = std::max (units * scale, 0.0f);
        // The extra column leaves room for a centre shifted by less than a pixel: at d = 5, `half`
        // is 3 and `side` 7, and with its centre from 3 to just under 4 the disc stays between 0.5
        // and 6.5.
        const int half = (int) std::ceil (0.5f * d);
        const int side = 2 * half + 1;
        // Masks are stored by diameter, then vertical phase, then horizontal phase; disc works out
        // its index from this order.
        for (int qy = 0; qy < phases; ++qy)
            for (int qx = 0; qx < phases; ++qx)
            {
                const auto mask = discCoverage (d, (float) half + (float) qx / phases, (float) half + (float) qy / phases, side);
                masks.push_back ({ side, half, strength.size(), rows.size() });
                // Full cover becomes 256, which the shift by 8 turns into exactly 1; with 255 an
                // opaque channel would drop from 255 to 254.
                for (const auto c : mask)
                    strength.push_back (c == 255 ? 256 : c);
                for (int y = 0; y < side; ++y)
                {
                    const auto* m = mask.data() + (size_t) (y * side);
                    // Narrows to the part between the outermost non-zero pixels. A row with none
                    // ends with `first` equal to `end`, and disc passes over it.
                    Row row { 0, side };
                    while (row.first < side && m[row.first] == 0)
                        ++row.first;
                    while (row.end > row.first && m[row.end - 1] == 0)
                        --row.end;
                    rows.push_back (row);
                }
            }
    }
}

void DiscLayer::begin (const juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto covered = devicePixels (area, scale);
    const int w = covered.getWidth(), h = covered.getHeight();
    layerOrigin = covered.getPosition();
    const auto clip = g.getClipBounds();
    // The clip in the layer's own pixels. An empty clip is handled apart because devicePixels
    // never returns an empty rectangle.
    visible = clip.isEmpty() ? juce::Rectangle<int>() : devicePixels (clip.toFloat(), scale).translated (-layerOrigin.x, -layerOrigin.y).getIntersection ({ w, h });

    // A new image starts out clear, so nothing counts as lit. rowStrength gets one entry per layer
    // column, which glow relies on.
    if (layer.getWidth() != w || layer.getHeight() != h)
    {
        layer = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        rowStrength.assign ((size_t) w, 0);
        lit = {};
        return;
    }
    if (lit.isEmpty())
        return;

    const juce::Image::BitmapData pixels (layer, juce::Image::BitmapData::writeOnly);
    for (int y = lit.getY(); y < lit.getBottom(); ++y)
        std::fill_n (pixels.getPixelPointer (lit.getX(), y), (size_t) lit.getWidth() * (size_t) pixels.pixelStride, (juce::uint8) 0);
    lit = {};
}

// Cuts a shape's square to the visible part and grows `lit` by it. disc and glow write only inside
// the returned area; a pixel written outside it could be missed by the next clearing and by draw.
juce::Rectangle<int> DiscLayer::lightUp (juce::Rectangle<int> square)
{
    const auto area = square.getIntersection (visible);
    if (! area.isEmpty())
        lit = lit.isEmpty() ? area : lit.getUnion (area);
    return area;
}

void DiscLayer::disc (int diameter, juce::Point<float> centre, juce::Colour colour)
{
    if (! juce::isPositiveAndBelow (diameter, (int) diameters.size()) || colour.isTransparent())
        return;

    // The centre in quarter pixels of the layer; its whole pixel and phase pick the mask.
    const auto quarterX = (int) std::floor ((centre.x * scale - (float) layerOrigin.x) * phases + 0.5f);
    const auto quarterY = (int) std::floor ((centre.y * scale - (float) layerOrigin.y) * phases + 0.5f);
    // Rounds down for negative values too, so the phase stays from 0 to phases - 1. With four
    // phases, quarterX = -1 gives pixel -1 and phase 3; plain division would give pixel 0 and
    // phase -1, which picks the wrong mask.
    const int px = quarterX >= 0 ? quarterX / phases : -((-quarterX + phases - 1) / phases);
    const int py = quarterY >= 0 ? quarterY / phases : -((-quarterY + phases - 1) / phases);
    const auto& mask = masks[(size_t) (diameter * phases * phases + (quarterY - py * phases) * phases + (quarterX - px * phases))];

    const juce::Rectangle<int> square (px - mask.half, py - mask.half, mask.side, mask.side);
    const auto area = lightUp (square);
    if (area.isEmpty())
        return;

    const auto source = colour.getPixelARGB();
    const juce::Image::BitmapData pixels (layer, juce::Image::BitmapData::readWrite);
    // The visible columns counted from the mask's left edge, as the row spans are; adding
    // square.getX() leads back to layer columns.
    const int left = area.getX() - square.getX(), right = area.getRight() - square.getX();
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        const auto my = (size_t) (y - square.getY());
        const auto& span = rows[mask.firstRow + my];
        const int first = std::max (span.first, left), end = std::min (span.end, right);
        if (first < end)
            blendRow (reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y)) + (square.getX() + first),
                      strength.data() + mask.offset + my * (size_t) mask.side + (size_t) first, end - first, source);
    }
}

// Worked out pixel by pixel instead of from a mask, so the radius need not be one that prepare was
// given.
void DiscLayer::glow (juce::Point<float> centre, float radius, juce::Colour colour)
{
    const float r = radius * scale;
    if (! (r > 0.0f) || colour.isTransparent())
        return;

    const float cx = centre.x * scale - (float) layerOrigin.x, cy = centre.y * scale - (float) layerOrigin.y;
    const auto square = juce::Rectangle<int>::leftTopRightBottom ((int) std::floor (cx - r), (int) std::floor (cy - r),
                                                                  (int) std::ceil (cx + r) + 1, (int) std::ceil (cy + r) + 1);
    const auto area = lightUp (square);
    if (area.isEmpty())
        return;

    const auto source = colour.getPixelARGB();
    const juce::Image::BitmapData pixels (layer, juce::Image::BitmapData::readWrite);
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        // Measured from the pixels' centres.
        const float dy = (float) y + 0.5f - cy;
        // Such a row has no pixel centre within the radius, and the root below needs `dy` smaller
        // than `r`.
        if (std::abs (dy) >= r)
            continue;
        const float reach = std::sqrt (r * r - dy * dy);
        const int first = std::max (area.getX(), (int) std::floor (cx - reach));
        const int end = std::min (area.getRight(), (int) std::ceil (cx + reach) + 1);
        for (int x = first; x < end; ++x)
        {
            const float dx = (float) x + 0.5f - cx;
            // Fades evenly from the centre: half the radius away the strength is 128, and from the
            // full radius on it is 0.
            const float fade = 1.0f - std::sqrt (dx * dx + dy * dy) / r;
            rowStrength[(size_t) x] = (juce::uint16) (fade > 0.0f ? juce::roundToInt (256.0f * fade) : 0);
        }
        if (first < end)
            blendRow (reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y)) + first, rowStrength.data() + first, end - first,
                      source);
    }
}

void DiscLayer::draw (juce::Graphics& g) const
{
    if (lit.isEmpty())
        return;

    // When more than half of the layer is lit it is copied whole, without narrowing the clip: in a
    // 100 by 100 layer, 80 by 70 lit pixels are enough.
    if (lit.getWidth() * lit.getHeight() * 2 > layer.getWidth() * layer.getHeight())
    {
        drawDevicePicture (g, layer, layerOrigin, scale);
        return;
    }

    // Mostly clear: only what was lit is copied.
    const auto litInView = (lit + layerOrigin).toFloat().transformedBy (juce::AffineTransform::scale (1.0f / scale)).getSmallestIntegerContainer();
    // Puts the clip region back afterwards. The container rounds outwards, so narrowing to it cuts
    // off no lit pixel at the edges.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (litInView);
    drawDevicePicture (g, layer, layerOrigin, scale);
}
} // namespace vell::brisanca::ui
