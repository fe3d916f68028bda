#include "ui/kit/FitText.h"

#include <cmath>

namespace vell::brisanca::ui
{
juce::Font fittedFont (const juce::String& text, float width, juce::Font (*face) (float), float size, float narrowest)
{
    constexpr float step = 0.5f;
    auto font = face (size);
    while (font.getStringWidthFloat (text) > width)
    {
        const auto smaller = face (size - step);
        if (! (smaller.getHeight() < font.getHeight()))
            break;
        font = smaller;
        size -= step;
    }

    // Rounded down, so that the narrowed text is never a hair too wide.
    const float textWidth = font.getStringWidthFloat (text);
    if (textWidth > width && narrowest < 1.0f)
        font.setHorizontalScale (std::max (narrowest, std::floor (1000.0f * width / textWidth) / 1000.0f));
    return font;
}
} // namespace vell::brisanca::ui
