#include "ui/kit/FitText.h"

#include "ui/kit/WritingOrder.h"

#include <array>
#include <cmath>
#include <vector>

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

namespace
{
bool fitsIn (const juce::String& text, const juce::Font& font, float width, float scale)
{
    const auto w = font.getStringWidthFloat (text);
    // The framework squeezes a fitted line only while it is narrower than
    // its place at the narrowest; a plain line is cut only past its place.
    return scale < 1.0f ? w * scale < width : w <= width;
}

juce::String cut (const juce::String& text, const juce::Font& font, float width, float scale)
{
    if (fitsIn (text, font, width, scale))
        return text;

    // The places where the line may be cut: before a character that is no
    // mark (a mark stays with its letter). `starts[n]` is the n-th.
    std::vector<int> starts;
    int index = 0;
    for (auto t = text.getCharPointer(); ! t.isEmpty(); ++index)
        if (! combiningMark (t.getAndAdvance()) && index > 0)
            starts.push_back (index);

    const juce::String ellipsis ("...");
    const auto withEllipsis = [&] (int end) { return text.substring (0, end).trimEnd() + ellipsis; };
    int lo = -1, hi = (int) starts.size(); // starts[lo] fits (or nothing does); starts[hi] does not
    while (hi - lo > 1)
    {
        const auto mid = (lo + hi) / 2;
        if (fitsIn (withEllipsis (starts[(size_t) mid]), font, width, scale))
            lo = mid;
        else
            hi = mid;
    }
    if (lo < 0)
        return fitsIn (ellipsis, font, width, scale) ? ellipsis : text;
    return withEllipsis (starts[(size_t) lo]);
}

// The lines cut lately.
struct Cut
{
    juce::String text;
    juce::Font font;
    float width = 0.0f, scale = 1.0f;
    juce::String result;
};

struct Cuts
{
    juce::SpinLock lock;
    std::array<Cut, 24> kept;
    size_t next = 0;
};

Cuts& cuts()
{
    static Cuts c;
    return c;
}
} // namespace

juce::String cutInReadingOrder (const juce::String& text, const juce::Font& font, float width, float minimumHorizontalScale)
{
    if (! hasRightToLeft (text))
        return text;

    auto& c = cuts();
    {
        const juce::SpinLock::ScopedLockType hold (c.lock);
        for (const auto& k : c.kept)
            if (k.width == width && k.scale == minimumHorizontalScale && k.text == text && k.font == font)
                return k.result;
    }
    auto result = cut (text, font, width, minimumHorizontalScale);
    const juce::SpinLock::ScopedLockType hold (c.lock);
    c.kept[c.next] = { text, font, width, minimumHorizontalScale, result };
    c.next = (c.next + 1) % c.kept.size();
    return result;
}

void drawCutText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification)
{
    g.drawText (cutInReadingOrder (text, g.getCurrentFont(), area.getWidth()), area, justification, true);
}
} // namespace vell::brisanca::ui
