#pragma once

// What every gallery program shares: writing one picture as a PNG file.

#include <juce_graphics/juce_graphics.h>

// Writes `image` to `file` as PNG, replacing what was there; false when it can't.
inline bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
