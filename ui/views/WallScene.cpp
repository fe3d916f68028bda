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
    g.setColour (f.black);
    g.fillRect (0.0f, 0.0f, width, height);
    if (floorY > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient::vertical (f.black, 0.0f, skyGlow (pitchShade, level), floorY));
        g.fillRect (0.0f, 0.0f, width, floorY);
    }
}

void drawSplash (juce::Graphics& g, float floorY, float x, float age, float tint)
{
    const auto r = 22.0f * age + 3.0f;
    g.setColour (fjord().frost.withAlpha (std::max (0.0f, (1.0f - age / 1.8f) * tint * 0.35f)));
    g.drawEllipse (x - r, floorY + 3.0f - 0.22f * r, 2.0f * r, 0.44f * r, 0.6f);
}

void drawWaterLine (juce::Graphics& g, float width, float floorY)
{
    g.setColour (fjord().frost.withAlpha ((juce::uint8) 0x4c));
    g.fillRect (0.0f, floorY, width, 0.6f);
}

void drawEmptyOutline (juce::Graphics& g, const juce::Path& wallPath)
{
    if (wallPath.isEmpty())
        return;
    juce::Path dashed;
    const float dashes[] { 4.0f, 5.0f };
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, wallPath, dashes, 2);
    g.setColour (fjord().mist.withAlpha ((juce::uint8) 0x80));
    g.fillPath (dashed);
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
