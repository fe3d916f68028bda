/*
 * Pure functions that the take bar calls for its geometry, picture and DEL timing. overviewPeaks
 * and overviewColours split the length by the same formula, so bar k has its peak and colour from
 * the same place when both get equal length and count.
 */
#include "shore/TakeBarLayout.h"

#include "shore/StoneColours.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca::ui
{
TakeBarLayout takeBarLayout (int w, int h)
{
    auto area = juce::Rectangle<int> (6, 6, std::max (0, w - 12), std::max (0, h - 12));
    TakeBarLayout layout;

    layout.take = area.removeFromLeft (64);
    area.removeFromLeft (6);

    auto block = area.removeFromLeft (147);
    for (auto* button : { &layout.input, &layout.shore, &layout.out })
    {
        const auto slot = block.removeFromLeft (49);
        *button = { slot.getX() + 1, slot.getY(), std::max (2, slot.getWidth()) - 2, slot.getHeight() };
    }
    area.removeFromLeft (6);

    // The right group is cut from the outside in, and the picture gets what is left: at w = 600 it
    // is 588 - 223 - 172 = 193 px wide.
    layout.replay = area.removeFromRight (60);
    area.removeFromRight (4);
    layout.use = area.removeFromRight (48);
    area.removeFromRight (4);
    layout.del = area.removeFromRight (50);
    area.removeFromRight (6);

    layout.wave = area;
    return layout;
}

int overviewBarCount (int width) { return width > 17 ? width / 2 : 8; }

int levelHistoryLength (int width) { return std::max (40, width / 2); }

juce::Array<float> overviewPeaks (const float* samples, std::int64_t length, int count)
{
    juce::Array<float> peaks;
    peaks.ensureStorageAllocated (count);
    for (int k = 0; k < count; ++k)
    {
        // Each end is the next start, so no sample is skipped or read twice: 10 samples in 4 bars
        // split at 0, 2, 5, 7, 10.
        const auto first = length * k / count;
        const auto end = length * (k + 1) / count;
        float peak = 0.0f;
        for (auto i = first; i < end; ++i)
            peak = std::max (peak, std::abs (samples[i]));
        peaks.add (peak);
    }
    return peaks;
}

juce::Array<juce::Colour> overviewColours (const std::vector<VellBrisancaProcessor::HuellaMark>& marks,
                                           const juce::Array<Shore::Stone>& stones, std::int64_t length, int count,
                                           juce::Colour source)
{
    juce::Array<juce::Colour> colours;
    colours.ensureStorageAllocated (count);

    const auto colourOf = [&stones, source] (const juce::String& path)
    {
        for (const auto& stone : stones)
            if (stone.path.equalsIgnoreCase (path))
                return plainStoneColour (stone);
        return source;
    };

    // Only moves forward, so marks must be sorted by sample. With marks at 0 and 500, 1000 samples
    // and 4 bars, bars 0 and 1 take the first, 2 and 3 the second.
    size_t mark = 0;
    for (int k = 0; k < count; ++k)
    {
        if (marks.empty())
        {
            colours.add (source);
            continue;
        }

        const auto first = length * k / count;
        while (mark + 1 < marks.size() && (std::int64_t) marks[mark + 1].sample <= first)
            ++mark;
        colours.add (colourOf (marks[mark].file));
    }
    return colours;
}

bool delConfirms (double nowMs, double armedMs) { return armedMs > 0.0 && nowMs - armedMs <= delArmedForMs; }
} // namespace vell::brisanca::ui
