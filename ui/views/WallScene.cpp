#include "ui/views/WallScene.h"

#include "engine/BrisancaEngine.h"
#include "ui/kit/Skin.h"
#include "ui/views/WallLight.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca::ui
{
void paintSky (juce::Graphics& g, float width, float height, float floorY, float pitchShade, float level)
{
    const auto& f = fjord();

    // The glow is a vertical gradient over a few levels of dark colour: drawn
    // as bands of one level each, it is the same picture at a fraction of the
    // cost of a gradient fill. Band edges sit on device rows so that no row
    // is shared by two bands. The bands are opaque: black goes only from the
    // device row the last one ends in.
    const auto top = juce::jlimit (0.0f, std::max (height, 0.0f), floorY);
    const auto scale = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0e-3f);
    const auto blackFrom = std::floor (top * scale) / scale;
    g.setColour (f.black);
    g.fillRect (0.0f, blackFrom, width, height - blackFrom);

    const auto glow = skyGlow (pitchShade, level);
    const auto levels = std::max ({ std::abs (glow.getRed() - f.black.getRed()), std::abs (glow.getGreen() - f.black.getGreen()),
                                    std::abs (glow.getBlue() - f.black.getBlue()) });
    const auto bands = std::clamp (levels + 1, 1, 64);
    const auto edge = [&] (int k) { return k == bands ? top : std::round (top * (float) k / (float) bands * scale) / scale; };
    for (int k = 0; k < bands && top > 0.0f; ++k)
    {
        g.setColour (f.black.interpolatedWith (glow, ((float) k + 0.5f) / (float) bands));
        g.fillRect (0.0f, edge (k), width, edge (k + 1) - edge (k));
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
        g.setColour (f.amber.withAlpha (juce::jlimit (0.0f, 1.0f, 0.35f + 0.3f * std::sin (5.0f * clock))));
        g.strokePath (wallPath, juce::PathStrokeType (2.0f));
    }
    else if (takeState == InputTakeState::recording)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (wallPath);
        g.setColour (f.amber.withAlpha ((juce::uint8) 0x38));
        g.fillRect (wallArea.getX() - 24.0f, wallArea.getY(), std::max (wallArea.getWidth() + 48.0f, 0.0f),
                    std::max (progress * wallArea.getHeight(), 0.0f));
    }
}
} // namespace vell::brisanca::ui
