/*
 * Keeps a picture together with the context that draws into it. A caller asks redraw first, draws
 * through the pointer when it is not null, then copies the picture out; both ways of copying use
 * the position and scale that redraw stored.
 */
#include "ui/views/CachedLayer.h"

#include "ui/views/DevicePixels.h"

#include <algorithm>

namespace vell::brisanca::ui
{
juce::Graphics* CachedLayer::redraw (juce::Graphics& g, juce::Rectangle<float> area, bool changed)
{
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto wanted = devicePixels (area, s);
    if (wanted != pixels || s != scale || context == nullptr)
    {
        pixels = wanted;
        scale = s;
        // The old context draws into the old image, so it goes first.
        context.reset();
        image = juce::Image (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true, juce::SoftwareImageType());
        context = std::make_unique<juce::Graphics> (image);
        // At scale 2 an area starting at x = 10 begins at device pixel 20, so x = 10 lands on
        // column 0.
        context->addTransform (juce::AffineTransform::scale (s).translated ((float) -pixels.getX(), (float) -pixels.getY()));
        return context.get();
    }
    if (! changed)
        return nullptr;

    // The bytes are zeroed directly, because filling with a transparent colour blends and would
    // leave the old picture standing.
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < data.height; ++y)
        std::fill_n (data.getLinePointer (y), (size_t) (data.width * data.pixelStride), (juce::uint8) 0);
    return context.get();
}

void CachedLayer::draw (juce::Graphics& g) const
{
    if (image.isValid())
        drawDevicePicture (g, image, pixels.getPosition(), scale);
}

void CachedLayer::drawLeavingBlack (juce::Graphics& g) const
{
    if (image.isValid())
        drawDevicePictureLeavingBlack (g, image, pixels.getPosition(), scale);
}
} // namespace vell::brisanca::ui
