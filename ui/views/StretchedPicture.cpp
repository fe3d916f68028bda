/*
 * Samples a picture into an ARGB copy of the size its area covers in device pixels, keeps that
 * copy with its source and scale, and draws it from then on.
 */
#include "ui/views/StretchedPicture.h"

#include "ui/views/DevicePixels.h"

#include <algorithm>

namespace vell::brisanca::ui
{
void StretchedPicture::draw (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> area)
{
    if (! picture.isValid() || area.isEmpty())
        return;

    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pixels = devicePixels (area, s);
    const int w = pixels.getWidth(), h = pixels.getHeight();

    // Images compare by their shared pixel object, so new content painted into the same image does
    // not renew the copy.
    if (picture != source || s != scale || copy.getWidth() != w || copy.getHeight() != h)
    {
        source = picture;
        scale = s;
        // The copy is not cleared, because the loop below writes every pixel.
        copy = juce::Image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
        const auto argb = source.convertedToFormat (juce::Image::ARGB);
        const juce::Image::BitmapData from (argb, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to (copy, juce::Image::BitmapData::writeOnly);
        const int sw = argb.getWidth(), sh = argb.getHeight();
        for (int y = 0; y < h; ++y)
        {
            // Rows are sampled at their centres: 4 source rows over 8 give 0,0,1,1,2,2,3,3. The
            // limit keeps rounding from reaching past the last row.
            const int sy = std::min (sh - 1, (int) (((float) y + 0.5f) * (float) sh / (float) h));
            const auto* in = reinterpret_cast<const juce::PixelARGB*> (from.getLinePointer (sy));
            auto* out = reinterpret_cast<juce::PixelARGB*> (to.getLinePointer (y));
            for (int x = 0; x < w; ++x)
                out[x] = in[std::min (sw - 1, (int) (((float) x + 0.5f) * (float) sw / (float) w))];
        }
    }
    drawDevicePicture (g, copy, pixels.getPosition(), s);
}
} // namespace vell::brisanca::ui
