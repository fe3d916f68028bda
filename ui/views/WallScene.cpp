/*
 * Builds the sky row by row as raw pixels and draws the flat layers that lie over it. The
 * functions keep nothing between calls: the caller owns the row buffer, the wall outline and the
 * dashed path made from it, and colours come from the shared palette. A dashed path is made once
 * by emptyOutline and handed to drawEmptyOutline each frame. An empty path passes through both,
 * and through drawTakeFeedback, as nothing to draw.
 */
#include "ui/views/WallScene.h"

#include "engine/BrisancaEngine.h"
#include "ui/kit/Skin.h"
#include "ui/views/WallLight.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca::ui
{
void skyRows (std::vector<juce::PixelRGB>& rows, float scale, float floorY, float pitchShade, float level)
{
    const auto& f = fjord();
    const auto glow = skyGlow (pitchShade, level);
    // The channel that differs most between black and the glow sets the band count: a largest
    // difference of 20 gives 21 bands, and equal colours still give one.
    const auto levels = std::max ({ std::abs (glow.getRed() - f.black.getRed()), std::abs (glow.getGreen() - f.black.getGreen()),
                                    std::abs (glow.getBlue() - f.black.getBlue()) });
    const auto bands = std::clamp (levels + 1, 1, 64);
    // Samples the middle of each band, so 4 bands take 0.125, 0.375, 0.625 and 0.875 of the way to
    // the glow.
    const auto band = [&] (int k) { return f.black.interpolatedWith (glow, ((float) k + 0.5f) / (float) bands); };

    // A row whose middle lies in a band takes its colour, so bands meet on
    // row edges; the row the water line crosses takes what lies above the
    // line in proportion.
    const auto top = std::clamp (floorY * std::max (scale, 1.0e-3f), 0.0f, (float) rows.size());
    for (size_t y = 0; y < rows.size(); ++y)
    {
        const auto row = (float) y;
        if (row >= top)
            rows[y] = vell::anima::opaquePixel (f.black);
        else
        {
            // With top 10.4 and 4 bands, row 10 works out at band 4.04 and is held to band 3; it
            // then takes 0.4 of that colour over black.
            const auto k = std::clamp ((int) ((row + 0.5f) / top * (float) bands), 0, bands - 1);
            rows[y] = vell::anima::opaquePixel (row + 1.0f <= top ? band (k) : f.black.interpolatedWith (band (k), top - row));
        }
    }
}

void drawWaterLine (juce::Graphics& g, float width, float floorY)
{
    g.setColour (fjord().frost.withAlpha ((juce::uint8) 0x4c));
    g.fillRect (0.0f, floorY, width, 0.6f);
}

juce::Path emptyOutline (const juce::Path& wallPath)
{
    juce::Path dashed;
    const float dashes[] { 4.0f, 5.0f };
    if (! wallPath.isEmpty())
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, wallPath, dashes, 2);
    return dashed;
}

void drawEmptyOutline (juce::Graphics& g, const juce::Path& dashedOutline)
{
    if (dashedOutline.isEmpty())
        return;
    g.setColour (fjord().mist.withAlpha ((juce::uint8) 0x80));
    // The dashed stroke is already a closed shape, so it is filled, not stroked.
    g.fillPath (dashedOutline);
}

void drawTakeFeedback (juce::Graphics& g, const juce::Path& wallPath, juce::Rectangle<float> wallArea, int takeState, float progress,
                       float clock)
{
    if (wallPath.isEmpty())
        return;
    const auto& f = fjord();
    if (takeState == InputTakeState::armed)
    {
        // Alpha swings between 0.05 and 0.65, so the outline never quite vanishes.
        g.setColour (f.amber.withAlpha (juce::jlimit (0.0f, 1.0f, 0.35f + 0.3f * std::sin (5.0f * clock))));
        g.strokePath (wallPath, juce::PathStrokeType (2.0f));
    }
    else if (takeState == InputTakeState::recording)
    {
        juce::Graphics::ScopedSaveState saved (g);
        // The clip cuts the plain rectangle below to the wall's shape, and the saved state lifts
        // it again on leaving the block.
        g.reduceClipRegion (wallPath);
        g.setColour (f.amber.withAlpha ((juce::uint8) 0x38));
        g.fillRect (wallArea.getX() - 24.0f, wallArea.getY(), std::max (wallArea.getWidth() + 48.0f, 0.0f),
                    std::max (progress * wallArea.getHeight(), 0.0f));
    }
}
} // namespace vell::brisanca::ui
